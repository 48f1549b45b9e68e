/*
 * Lets libzip read an archive through a standard input stream. ZipReader registers callback as a
 * libzip source with itself as the user data, and libzip then drives opening, reading, seeking and
 * size queries through it. The callback keeps libzip's position in m_position and reads with
 * readAt, so direct readAt calls do not disturb it. ZipEntryReader owns a ZipReader and decodes a
 * single entry from it. Teardown runs inwards: the entry is closed, then the archive, then the
 * error state.
 */
#include "fyrne/vfs/detail/ZipReader.h"

#include <cerrno>
#include <utility>

#include "fyrne/Assert.h"

namespace fyrne::vfs::detail {

ZipReader::ZipReader(std::unique_ptr<std::istream> stream, unsigned long long size)
    : m_stream(std::move(stream)), m_size(size) {
  // Done before any early return, because the destructor finalises the error in every case.
  zip_error_init(&m_error);
  if (!m_stream) {
    return;
  }
  // libzip keeps this pointer for as long as the source lives, so the object must stay at its
  // address.
  zip_source_t* source = zip_source_function_create(&ZipReader::callback, this, &m_error);
  if (source == nullptr) {
    return;
  }
  m_archive = zip_open_from_source(source, ZIP_RDONLY, &m_error);
  if (m_archive == nullptr) {
    // A failed open leaves the source with the caller; after a successful one it belongs to the
    // archive.
    zip_source_free(source);
  }
}

ZipReader::~ZipReader() {
  if (m_archive != nullptr) {
    // Closes without writing anything and frees the source. That calls back into this object, so
    // it must come before the error is finalised and while the stream still exists.
    zip_discard(m_archive);
  }
  zip_error_fini(&m_error);
}

long long ZipReader::readAt(unsigned long long offset, void* buffer, std::size_t count) {
  FYRNE_ASSERT(m_stream != nullptr, "reader != nullptr");
  // An earlier read may have hit the end and set eof and fail, which would make the seek fail.
  m_stream->clear();
  if (!m_stream->seekg(static_cast<std::streamoff>(offset))) {
    return -1;
  }
  m_stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  if (m_stream->bad()) {
    return -1;
  }
  return static_cast<long long>(m_stream->gcount());
}

zip_int64_t ZipReader::callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* reader = static_cast<ZipReader*>(self);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      reader->m_position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const long long count = reader->readAt(reader->m_position, data, static_cast<std::size_t>(length));
      if (count < 0) {
        zip_error_set(&reader->m_error, ZIP_ER_READ, EIO);
        return -1;
      }
      // Advances by what was read, not by what was asked, so a short read at the end leaves the
      // position exact.
      reader->m_position += static_cast<unsigned long long>(count);
      return count;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &reader->m_error);
      if (stat == nullptr) {
        return -1;
      }
      // Initialising clears the valid mask, so size is the only property reported as known.
      zip_stat_init(stat);
      stat->size = reader->m_size;
      stat->valid |= ZIP_STAT_SIZE;
      return static_cast<zip_int64_t>(sizeof(zip_stat_t));
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&reader->m_error, data, length);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t position =
          zip_source_seek_compute_offset(reader->m_position, reader->m_size, data, length, &reader->m_error);
      if (position < 0) {
        return -1;
      }
      reader->m_position = static_cast<unsigned long long>(position);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(reader->m_position);
    case ZIP_SOURCE_ACCEPT_EMPTY:
      return 0;  // an empty file is no archive
    case ZIP_SOURCE_SUPPORTS:
      // Commands missing from this list are not offered to libzip, so a new case in the switch
      // must be added here too. The list ends with -1.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_ACCEPT_EMPTY, -1);
    default:
      zip_error_set(&reader->m_error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

ZipEntryReader::ZipEntryReader(std::unique_ptr<std::istream> stream, unsigned long long archiveSize,
                               std::uint32_t index)
    : m_reader(std::move(stream), archiveSize) {
  if (m_reader.isOpen()) {
    // If either open fails, m_file stays null and read returns -1.
    m_file = zip_fopen_index(m_reader.archive(), index, 0);
  }
}

ZipEntryReader::~ZipEntryReader() {
  if (m_file != nullptr) {
    // Must happen in the destructor body, before m_reader is destroyed and discards the archive
    // the file belongs to.
    zip_fclose(m_file);
  }
}

long long ZipEntryReader::read(void* buffer, std::size_t count) {
  if (m_file == nullptr) {
    return -1;
  }
  return static_cast<long long>(zip_fread(m_file, buffer, count));
}

}  // namespace fyrne::vfs::detail
