#pragma once

#include <cstdint>
#include <istream>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::legacy {

// One node of the products cache: its values by key and its child nodes under "children".
using LegacyNode = fyrne::Dictionary<fyrne::Any>;
// The child nodes of a node, in file order.
using LegacyNodeList = fyrne::Array<LegacyNode>;

// A variable-length integer of the products cache: a header byte h, then h & 0x7F magnitude
// bytes (at most 4), least significant first, negated when h has bit 7 set. The 32 bits wrap
// in two's complement. A failed read gives 0 and leaves the stream failed; more than 4
// magnitude bytes fail the stream.
std::int32_t readLegacyInt(std::istream& stream);

// The products cache "ProductsCache" that the earlier application left behind: the header text
// "ProductManagerSavedInfo", then a tree of nodes, each with typed values by key and named
// children. Read into a tree of LegacyNode; any fault fails the whole read with one of the
// texts "Failed to read from stream", "Unknown file format", "Failed to parse value",
// "Unknown value type {}" (the type byte in decimal) and "Nesting depth exceeds 64 levels".
class LegacyProductsCacheFile {
public:
  // The root is level 1; a node below level 64 fails the read.
  static constexpr int kMaxDepth = 64;

  // One value: its length, type byte and payload. An empty Any when the length does not fit
  // the type or a read fails; an error for a type byte outside 1 to 6.
  static fyrne::Result<fyrne::Any> readValue(std::istream& stream);
  // One node at nesting level `depth` with its whole subtree.
  static fyrne::Result<LegacyNode> readNode(std::istream& stream, int depth = 1);
  // The header and the root node; bytes after the root are not read.
  static fyrne::Result<LegacyNode> read(std::istream& stream);
};

// Registers the child list's container type with its conversions, so that the database is not
// written when the first cache is read, perhaps on a worker after the freeze.
void registerLegacyProductsCacheTypes(fyrne::TypeDb& db);

}  // namespace qeth::app::legacy
