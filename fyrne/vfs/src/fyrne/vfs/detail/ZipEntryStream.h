#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <vector>

#include "fyrne/vfs/detail/ZipReader.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs::detail {

// Where an entry stream reads from: the archive File, which entry (none for a directory, which
// reads as empty), and the file system that must outlive the stream.
struct ZipEntrySource {
  std::shared_ptr<const FileSystem> owner;
  const File* archive = nullptr;  // owned by `owner`
  std::optional<std::uint32_t> fileIndex;
  unsigned long long size = 0;  // the entry's uncompressed size
};

// The forward-only stream buffer of one entry, refilled 512 bytes at a time (larger reads go
// straight to the caller's buffer). Each buffer opens its own stream and reader on the archive,
// so any number may be open on different threads. Damaged or undecodable data makes the stream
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

// The seekable stream buffer of one entry: keeps every byte inflated so far, so seeking back
// never inflates again; seeking forward inflates up to the target. Positions outside
// [0, size] fail and leave the position unchanged.
class SeekableZipEntryStreamBuffer : public std::streambuf {
public:
  explicit SeekableZipEntryStreamBuffer(const ZipEntrySource& source);

  bool isArchiveOpen() const noexcept;
  // Bytes inflated so far.
  unsigned long long inflated() const noexcept { return m_inflated; }

protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  // Inflates until `target` bytes are held (or the entry ends), keeping the read position.
  void fillTo(unsigned long long target);

  std::shared_ptr<const FileSystem> m_owner;
  std::unique_ptr<ZipEntryReader> m_reader;  // none for a directory
  std::vector<char> m_buffer;
  unsigned long long m_size;
  unsigned long long m_inflated = 0;
  bool m_failed = false;
  // Whether the reader confirmed the entry's end (its checksum is verified there).
  bool m_endConfirmed = false;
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
