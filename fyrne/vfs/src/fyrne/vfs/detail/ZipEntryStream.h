#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <vector>

#include "fyrne/vfs/detail/ZipEntryReader.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs::detail {

// Where an entry stream reads from: the archive File, where the entry's data lies (none for a
// directory, which reads as empty), and the file system that must outlive the stream.
struct ZipEntrySource {
  std::shared_ptr<const FileSystem> owner;
  const File* archive = nullptr;  // owned by `owner`
  std::optional<ZipEntryLocation> location;
};

// The forward-only stream buffer of one entry, refilled 512 bytes at a time (larger reads go
// straight to the caller's buffer). Each buffer opens its own stream on the archive and reads
// from the entry's data offset, so any number may be open on different threads. Damaged or undecodable data makes the stream
// bad instead of ending it.
class ZipEntryStreamBuffer : public std::streambuf {
public:
  explicit ZipEntryStreamBuffer(const ZipEntrySource& source);

  // False when the archive could not be opened again (it is gone, say).
  bool isArchiveOpen() const noexcept;

protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* buffer, std::streamsize count) override;

private:
  long long readEntry(char* buffer, std::size_t count);

  std::shared_ptr<const FileSystem> m_owner;
  std::unique_ptr<ZipEntryReader> m_reader;  // none for a directory
  std::array<char, 512> m_buffer{};
};

// The seekable stream buffer of one entry. It holds one window of fixed size of the bytes
// inflated last: a seek inside the window moves the position only, a seek forward inflates up to
// the target through the window, and a seek back before the window inflates again from the
// entry's start. Memory never depends on the size the entry declares. Positions outside
// [0, size] fail and leave the position unchanged; a seek that damaged or short data cannot
// reach fails, and so do the reads after it.
class SeekableZipEntryStreamBuffer : public std::streambuf {
public:
  explicit SeekableZipEntryStreamBuffer(const ZipEntrySource& source);

  bool isArchiveOpen() const noexcept;
  // Bytes inflated so far, counting those inflated again after a seek back.
  unsigned long long inflated() const noexcept { return m_inflated; }

protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  // Replaces the window with the next bytes of the entry: their count, 0 at the end, -1 when
  // the data is damaged.
  long long fillWindow();

  std::shared_ptr<const FileSystem> m_owner;
  std::unique_ptr<ZipEntryReader> m_reader;  // none for a directory
  std::vector<char> m_window;
  unsigned long long m_size;
  unsigned long long m_windowStart = 0;  // the entry offset of the window's first byte
  unsigned long long m_readerPosition = 0;  // the entry offset the reader continues at
  unsigned long long m_inflated = 0;
  bool m_failed = false;
};

// An input stream owning one ZipEntryStreamBuffer.
class ZipEntryInputStream : public std::istream {
public:
  explicit ZipEntryInputStream(const ZipEntrySource& source);
  const ZipEntryStreamBuffer& buffer() const noexcept { return m_buffer; }

private:
  ZipEntryStreamBuffer m_buffer;
};

// An input stream owning one SeekableZipEntryStreamBuffer.
class SeekableZipEntryInputStream : public std::istream {
public:
  explicit SeekableZipEntryInputStream(const ZipEntrySource& source);
  const SeekableZipEntryStreamBuffer& buffer() const noexcept { return m_buffer; }

private:
  SeekableZipEntryStreamBuffer m_buffer;
};

}  // namespace fyrne::vfs::detail
