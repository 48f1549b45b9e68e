/*
 * Feeds a file's content through zlib's CRC-32 in chunks of 1 << 20 (1048576) bytes, carrying the
 * running value from one chunk to the next.
 */
#include "fyrne/vfs/ContentCrc32.h"

#include <zlib.h>

#include <span>

#include "fyrne/vfs/File.h"

namespace fyrne::vfs {

std::optional<std::uint32_t> contentCrc32(const File& file, const std::function<bool()>& keepGoing) {
  constexpr std::size_t kChunkSize = 1 << 20;
  uLong crc = crc32(0, nullptr, 0);
  const Result<Nothing> read = file.readContent(
      [&](std::span<const std::uint8_t> chunk) {
        if (keepGoing && !keepGoing()) {
          return false;
        }
        crc = crc32_z(crc, chunk.data(), chunk.size());
        return true;
      },
      kChunkSize);
  // A failed read gives nullopt, not the checksum of the chunks seen before it.
  if (!read) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace fyrne::vfs
