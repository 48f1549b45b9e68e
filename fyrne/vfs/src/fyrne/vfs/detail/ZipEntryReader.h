#pragma once

#include <zlib.h>

#include <cstddef>
#include <istream>
#include <memory>
#include <vector>

#include "fyrne/vfs/detail/ZipRecords.h"

namespace fyrne::vfs::detail {

// The decompressed bytes of one archive entry, read forward from the entry's data offset through
// a stream of its own: stored entries are copied, deflated ones inflated with zlib. The central
// directory is not read again; the entry's location comes from the index. One reader belongs to
// one thread at a time.
class ZipEntryReader {
public:
  // Reads the entry at `location` of the archive that `stream` reads. An encrypted entry or an
  // unknown compression method fails on the first read, before anything is read.
  ZipEntryReader(std::unique_ptr<std::istream> stream, const ZipEntryLocation& location);
  ~ZipEntryReader();
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  // Whether the archive could be opened again.
  bool isArchiveOpen() const noexcept { return m_stream != nullptr; }
  // Reads up to `count` bytes: the count read; 0 at the end, once the size and checksum are
  // confirmed; -1 when the data is damaged (bad local header, checksum or size mismatch, data
  // running past its size) or cannot be decoded.
  long long read(void* buffer, std::size_t count);
  // Starts again at the entry's first byte.
  void rewind();

private:
  enum class State { kUnstarted, kReading, kEnded, kFailed };

  bool start();
  long long readStored(unsigned char* buffer, std::size_t count);
  long long readDeflated(unsigned char* buffer, std::size_t count);
  // Takes up to one buffer of compressed bytes; false when the archive ends early.
  bool refill();
  // The end of the data: 0 when size and checksum match, else -1.
  long long finish();
  long long fail();

  std::unique_ptr<std::istream> m_stream;
  ZipEntryLocation m_location;
  State m_state = State::kUnstarted;
  bool m_decodable = false;
  z_stream m_inflate{};
  bool m_inflateReady = false;
  bool m_streamEnded = false;
  std::vector<unsigned char> m_input;
  unsigned long long m_compressedLeft = 0;
  unsigned long long m_produced = 0;
  uLong m_crc = 0;
};

}  // namespace fyrne::vfs::detail
