/*
 * Parses a binary products cache into a tree of dictionaries in one pass from front to back, with
 * no seeking. read() checks the header text, then readNode() takes a node's key and value pairs
 * and calls itself for each child that follows them. The stream's fail state is the shared error
 * channel: the small readers return 0, a cut-off text or an empty Any and leave it set, so callers
 * test the stream before they use a result. The first fault ends the whole read, with no partial
 * tree.
 */
#include "app/legacy/LegacyProductsCacheFile.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <string>
#include <utility>

#include "app/legacy/LegacySettingsFile.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::legacy {
namespace {

constexpr std::string_view kHeader = "ProductManagerSavedInfo";
constexpr std::string_view kChildren = "children";

// The type byte of a stored value. kTrue and kFalse carry their value in the type itself, so no
// payload follows them.
enum ValueType : int {
  kInt32 = 1,
  kTrue = 2,
  kFalse = 3,
  kDouble = 4,
  kText = 5,
  kInt64 = 6,
};

fyrne::Error readFailure() { return fyrne::Error("Failed to read from stream"); }

// Reads `N` little-endian bytes into `value`; false when the stream ends first.
template <std::size_t N>
bool readLittleEndian(std::istream& stream, std::uint64_t& value) {
  std::array<unsigned char, N> bytes{};
  stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(N));
  if (stream.fail() || stream.gcount() != static_cast<std::streamsize>(N)) {
    return false;
  }
  value = 0;
  for (std::size_t i = 0; i < N; ++i) {
    value |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return true;
}

}  // namespace

std::int32_t readLegacyInt(std::istream& stream) {
  const std::istream::int_type header = stream.get();
  if (header == std::istream::traits_type::eof() || header == 0) {
    return 0;
  }
  // The low seven bits count the magnitude bytes: 02 2C 01 reads as 0x012C = 300, and 82 2C 01,
  // with bit 7 set, as -300.
  const auto count = static_cast<unsigned>(header) & 0x7Fu;
  if (count > 4) {
    stream.setstate(std::ios::failbit);
    return 0;
  }
  // Unsigned arithmetic throughout: the negation of a 4-byte magnitude wraps without signed
  // overflow, and the single conversion at the end is two's complement.
  std::uint32_t magnitude = 0;
  for (unsigned i = 0; i < count; ++i) {
    const std::istream::int_type byte = stream.get();
    if (byte == std::istream::traits_type::eof()) {
      return 0;
    }
    magnitude |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  const bool negative = (static_cast<unsigned>(header) & 0x80u) != 0;
  return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

fyrne::Result<fyrne::Any> LegacyProductsCacheFile::readValue(std::istream& stream) {
  const std::int32_t length = readLegacyInt(stream);
  const std::istream::int_type type = stream.get();
  if (stream.fail() || type == std::istream::traits_type::eof()) {
    return fyrne::Any();
  }
  if (type < kInt32 || type > kInt64) {
    return fyrne::Error(fmt::format("Unknown value type {}", type));
  }
  // Text has no fixed length: the stored one counts the type byte, the characters and the closing
  // NUL, so "abc" needs 3 + 2 = 5.
  if (type == kText) {
    std::string text = readLegacyString(stream);
    if (stream.fail() || static_cast<long long>(text.size()) + 2 != length) {
      return fyrne::Any();
    }
    return fyrne::Any(std::move(text));
  }
  // Expected length by type byte, counting that byte too: 1 + 4 for kInt32, 1 + 8 for kDouble and
  // kInt64. Slots 0 and 5 are not reached, since the range check and the text branch return first.
  constexpr std::array<std::int32_t, 7> kLengths{0, 5, 1, 1, 9, 0, 9};
  if (length != kLengths[static_cast<std::size_t>(type)]) {
    return fyrne::Any();
  }
  std::uint64_t bits = 0;
  switch (type) {
    case kInt32:
      if (!readLittleEndian<4>(stream, bits)) {
        return fyrne::Any();
      }
      return fyrne::Any(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
    case kTrue: return fyrne::Any(true);
    case kFalse: return fyrne::Any(false);
    case kDouble:
      if (!readLittleEndian<8>(stream, bits)) {
        return fyrne::Any();
      }
      return fyrne::Any(std::bit_cast<double>(bits));
    default:
      if (!readLittleEndian<8>(stream, bits)) {
        return fyrne::Any();
      }
      return fyrne::Any(static_cast<long long>(bits));
  }
}

fyrne::Result<LegacyNode> LegacyProductsCacheFile::readNode(std::istream& stream, int depth) {
  // Tested before anything is read, so the recursion stays bounded however deeply the file nests.
  if (depth > kMaxDepth) {
    return fyrne::Error(fmt::format("Nesting depth exceeds {} levels", kMaxDepth));
  }
  LegacyNode node;
  const std::int32_t entryCount = readLegacyInt(stream);
  if (stream.fail()) {
    return readFailure();
  }
  for (std::int32_t i = 0; i < entryCount; ++i) {
    std::string key = readLegacyString(stream);
    if (stream.fail()) {
      return readFailure();
    }
    fyrne::Result<fyrne::Any> value = readValue(stream);
    if (!value) {
      return value.error();
    }
    // Must come before the empty test: readValue() also returns an empty Any when the stream ends,
    // and that counts as a read failure. Empty on a good stream means the length did not match the
    // type.
    if (stream.fail()) {
      return readFailure();
    }
    if (value->empty()) {
      return fyrne::Error("Failed to parse value");
    }
    node[key] = std::move(*value);
  }
  const std::int32_t childCount = readLegacyInt(stream);
  if (stream.fail()) {
    return readFailure();
  }
  LegacyNodeList children;
  for (std::int32_t i = 0; i < childCount; ++i) {
    // Children are known by their position; the name is read and dropped.
    (void)readLegacyString(stream);
    if (stream.fail()) {
      return readFailure();
    }
    fyrne::Result<LegacyNode> child = readNode(stream, depth + 1);
    if (!child) {
      return child.error();
    }
    children.push_back(std::move(*child));
  }
  // Set last, so the child list replaces a value the file stored under the same key. A node
  // without children gets an empty list.
  node[kChildren] = fyrne::Any(std::move(children));
  return node;
}

fyrne::Result<LegacyNode> LegacyProductsCacheFile::read(std::istream& stream) {
  (void)fyrne::typeInfo<LegacyNodeList>();
  if (!stream.good()) {
    return readFailure();
  }
  const std::string header = readLegacyString(stream);
  if (stream.fail()) {
    return readFailure();
  }
  if (header != kHeader) {
    return fyrne::Error("Unknown file format");
  }
  return readNode(stream);
}

void registerLegacyProductsCacheTypes(fyrne::TypeDb&) { (void)fyrne::typeInfo<LegacyNodeList>(); }

}  // namespace qeth::app::legacy
