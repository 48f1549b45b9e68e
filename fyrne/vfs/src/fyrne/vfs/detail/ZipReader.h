#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>

namespace fyrne::vfs::detail {

// A libzip reader over one input stream of an archive. The stream is owned and read only here,
// always seeking to the wanted offset first, so the reader and raw reads (readAt) can take turns
// on one thread. One reader belongs to one thread at a time.
class ZipReader {
public:
  // Opens the archive of `size` bytes that `stream` reads; see isOpen for the outcome.
  ZipReader(std::unique_ptr<std::istream> stream, unsigned long long size);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Whether libzip accepted the archive.
  bool isOpen() const noexcept { return m_archive != nullptr; }
  // The libzip archive; null unless open.
  zip_t* archive() const noexcept { return m_archive; }
  unsigned long long size() const noexcept { return m_size; }
  // Reads up to `count` bytes at `offset`; the count read, or -1.
  long long readAt(unsigned long long offset, void* buffer, std::size_t count);

private:
  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);

  std::unique_ptr<std::istream> m_stream;
  unsigned long long m_size;
  unsigned long long m_position = 0;
  zip_error_t m_error{};
  zip_t* m_archive = nullptr;
};

// The decompressed bytes of one archive entry, read forward through a reader of its own.
class ZipEntryReader {
public:
  // Opens entry `index` of the archive that `stream` reads. See state for the outcome.
  ZipEntryReader(std::unique_ptr<std::istream> stream, unsigned long long archiveSize, std::uint32_t index);
  ~ZipEntryReader();
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  // Whether the entry's data can be read (libzip accepted the archive and the entry).
  bool isOpen() const noexcept { return m_file != nullptr; }
  // Whether the archive itself could be opened.
  bool isArchiveOpen() const noexcept { return m_reader.isOpen(); }
  // Reads up to `count` bytes: the count read, 0 at the end, -1 when the data is damaged or
  // cannot be decoded (a checksum mismatch, an unsupported method).
  long long read(void* buffer, std::size_t count);

private:
  ZipReader m_reader;
  zip_file_t* m_file = nullptr;
};

}  // namespace fyrne::vfs::detail
