/*
 * Presents a zip entry as a standard input stream, in a forward-only and a seekable form. Both
 * buffers pull decoded bytes from a ZipEntryReader built by openEntry, and hold the owner so that
 * the archive File stays valid while they read. The forward buffer refills a small array, or reads
 * directly into the caller's memory. The seekable one keeps a window over the entry and reaches
 * other positions by decoding forward, after a rewind if the target lies behind the window.
 * Decoding errors leave underflow as exceptions, which the stream turns into its bad state.
 */
#include "fyrne/vfs/detail/ZipEntryStream.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <limits>

#include "fyrne/vfs/File.h"

namespace fyrne::vfs::detail {
namespace {

constexpr std::size_t kWindowSize = 65536;

std::unique_ptr<ZipEntryReader> openEntry(const ZipEntrySource& source) {
  // Without a location there is no reader, and the buffers treat that as an empty entry rather
  // than an error.
  if (!source.location) {
    return nullptr;
  }
  return std::make_unique<ZipEntryReader>(source.archive->adapter().openInputStream(), *source.location);
}

// Thrown out of a stream buffer: the stream catches it and turns bad.
[[noreturn]] void failRead() { throw std::ios_base::failure("Zip entry data cannot be read"); }

}  // namespace

ZipEntryStreamBuffer::ZipEntryStreamBuffer(const ZipEntrySource& source)
    : m_owner(source.owner), m_reader(openEntry(source)) {
  // An empty get area makes the first read call underflow, so nothing is decoded at construction.
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

bool ZipEntryStreamBuffer::isArchiveOpen() const noexcept { return !m_reader || m_reader->isArchiveOpen(); }

long long ZipEntryStreamBuffer::readEntry(char* buffer, std::size_t count) {
  if (!m_reader) {
    return 0;
  }
  const long long read = m_reader->read(buffer, count);
  if (read < 0) {
    failRead();
  }
  return read;
}

std::streambuf::int_type ZipEntryStreamBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  const long long read = readEntry(m_buffer.data(), m_buffer.size());
  if (read <= 0) {
    return traits_type::eof();
  }
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + read);
  return traits_type::to_int_type(*gptr());
}

std::streamsize ZipEntryStreamBuffer::xsgetn(char* buffer, std::streamsize count) {
  // Bytes already buffered go out first, since the reader stands behind them and a direct read
  // would skip them.
  std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
  std::memcpy(buffer, gptr(), static_cast<std::size_t>(done));
  gbump(static_cast<int>(done));
  if (count - done >= static_cast<std::streamsize>(m_buffer.size())) {
    // Large reads skip the refill buffer.
    while (done < count) {
      // One call may return less than asked, so the loop runs until the request is met or the
      // reader reports the end. For 10000 bytes of a 6000-byte entry it gets 6000, then 0, and by
      // then the checksum has been confirmed.
      const long long read = readEntry(buffer + done, static_cast<std::size_t>(count - done));
      if (read <= 0) {
        break;
      }
      done += read;
    }
    return done;
  }
  if (done < count) {
    done += std::streambuf::xsgetn(buffer + done, count - done);
  }
  return done;
}

SeekableZipEntryStreamBuffer::SeekableZipEntryStreamBuffer(const ZipEntrySource& source)
    : m_owner(source.owner), m_reader(openEntry(source)), m_size(source.location ? source.location->size : 0) {
  setg(m_window.data(), m_window.data(), m_window.data());
}

bool SeekableZipEntryStreamBuffer::isArchiveOpen() const noexcept { return !m_reader || m_reader->isArchiveOpen(); }

long long SeekableZipEntryStreamBuffer::fillWindow() {
  if (!m_reader) {
    return 0;
  }
  if (m_failed) {
    return -1;
  }
  // Allocated on first use and never resized again, so the get pointers stay valid. The lower
  // bound of 1 matters for an entry of declared size 0: a zero-length read would return before its
  // checksum is checked.
  if (m_window.empty()) {
    m_window.resize(static_cast<std::size_t>(std::clamp<unsigned long long>(m_size, 1, kWindowSize)));
  }
  const long long read = m_reader->read(m_window.data(), m_window.size());
  if (read < 0) {
    m_failed = true;
    return read;
  }
  // The window start takes the old reader position before that advances, so m_readerPosition is
  // the window's end after each fill. At the end of the entry the window becomes empty and both
  // are equal.
  m_windowStart = m_readerPosition;
  m_readerPosition += static_cast<unsigned long long>(read);
  m_inflated += static_cast<unsigned long long>(read);
  setg(m_window.data(), m_window.data(), m_window.data() + read);
  return read;
}

std::streambuf::int_type SeekableZipEntryStreamBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  // The reader reports the end only once the entry's size and checksum are confirmed.
  if (fillWindow() < 0) {
    failRead();
  }
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  return traits_type::eof();
}

std::streambuf::pos_type SeekableZipEntryStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                               std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0) {
    return pos_type(off_type(-1));
  }
  // The logical position is the window's offset plus what has been consumed of it, not
  // m_readerPosition, which is already at the window's end.
  const auto current = static_cast<off_type>(m_windowStart) + (gptr() - eback());
  off_type base = 0;
  if (direction == std::ios_base::cur) {
    base = current;
  } else if (direction == std::ios_base::end) {
    base = static_cast<off_type>(m_size);
  }
  // Tests for overflow before adding, because signed overflow is undefined.
  if ((offset > 0 && base > std::numeric_limits<off_type>::max() - offset) ||
      (offset < 0 && base < std::numeric_limits<off_type>::min() - offset)) {
    return pos_type(off_type(-1));
  }
  const off_type signedTarget = base + offset;
  // A target equal to m_size is valid and stands at the end; one byte more fails.
  if (signedTarget < 0 || static_cast<unsigned long long>(signedTarget) > m_size) {
    return pos_type(off_type(-1));
  }
  const auto target = static_cast<unsigned long long>(signedTarget);
  // Bytes before the window are gone, so decoding restarts at 0 and the loop below catches up. A
  // reader exists here, because without one the window start stays 0.
  if (target < m_windowStart) {
    if (m_failed) {
      return pos_type(off_type(-1));
    }
    m_reader->rewind();
    m_windowStart = 0;
    m_readerPosition = 0;
    setg(m_window.data(), m_window.data(), m_window.data());
  }
  // From the start of a 300000-byte entry, a seek to 200000 fills four windows of 65536. The last
  // begins at 196608, and the read pointer is set 3392 bytes into it.
  while (target > m_readerPosition) {
    if (fillWindow() <= 0) {
      m_failed = true;
      return pos_type(off_type(-1));  // the entry ended early or its data is damaged
    }
  }
  setg(eback(), eback() + (target - m_windowStart), egptr());
  return pos_type(signedTarget);
}

std::streambuf::pos_type SeekableZipEntryStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

// The base class is constructed before m_buffer, so it starts with no buffer and gets the real one
// in the body. That rdbuf call also clears the bad state a null buffer causes.
ZipEntryInputStream::ZipEntryInputStream(const ZipEntrySource& source) : std::istream(nullptr), m_buffer(source) {
  rdbuf(&m_buffer);
}

SeekableZipEntryInputStream::SeekableZipEntryInputStream(const ZipEntrySource& source)
    : std::istream(nullptr), m_buffer(source) {
  rdbuf(&m_buffer);
}

}  // namespace fyrne::vfs::detail
