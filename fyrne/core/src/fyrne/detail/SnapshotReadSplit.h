#pragma once

#include <cstdint>

// When the snapshot reader spreads the reading of a MessagePack document over threads.
namespace fyrne::detail {

// The children of one entity are read on several threads when their values take at least this
// many nodes of the document's index (a child of one small record takes about five): below it,
// starting threads costs more than it saves. Their values are read in chunks of a few thousand
// nodes, and the entities go into the storage in document order, one after the other, so the
// outcome is the one of reading them in order on one thread.
inline constexpr std::uint32_t kParallelReadNodes = 1U << 16;

}  // namespace fyrne::detail
