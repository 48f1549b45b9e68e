#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <vector>

namespace fyrne::vfs::detail {

// Reads an archive at given offsets through one input stream, which it owns. Small reads are
// served from a read-ahead block, so the local headers of an archive, read in archive order,
// cost one stream read per block instead of one per header. One reader belongs to one thread
// at a time.
class ZipArchiveReader {
public:
  ZipArchiveReader(std::unique_ptr<std::istream> stream, unsigned long long size);

  unsigned long long size() const noexcept { return m_size; }
  // Reads up to `count` bytes at `offset`; the count read (short at the archive's end), or -1.
  long long readAt(unsigned long long offset, void* buffer, std::size_t count);

private:
  long long readStream(unsigned long long offset, char* buffer, std::size_t count);

  std::unique_ptr<std::istream> m_stream;
  unsigned long long m_size;
  std::vector<char> m_block;
  unsigned long long m_blockStart = 0;
  std::size_t m_blockFill = 0;
};

}  // namespace fyrne::vfs::detail
