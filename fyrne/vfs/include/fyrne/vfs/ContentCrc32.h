#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// The CRC-32 (as ZIP archives record it) of a file's whole content, read in chunks; none when
// the file cannot be read or `keepGoing` returns false before a chunk.
std::optional<std::uint32_t> contentCrc32(const File& file, const std::function<bool()>& keepGoing);

}  // namespace fyrne::vfs
