#include "fyrne/vfs/detail/ZipEntryStream.h"

#include <algorithm>
#include <cstring>
#include <ios>

#include "fyrne/vfs/File.h"

namespace fyrne::vfs::detail {
namespace {

constexpr std::size_t kInflateStep = 8192;

std::unique_ptr<ZipEntryReader> openEntry(const ZipEntrySource& source) {
  if (!source.fileIndex) {
    return nullptr;
  }
  return std::make_unique<ZipEntryReader>(source.archive->adapter().openInputStream(), source.archive->size(),
                                          *source.fileIndex);
}

// Thrown out of a stream buffer: the stream catches it and turns bad.
[[noreturn]] void failRead() { throw std::ios_base::failure("Zip entry data cannot be read"); }

}  // namespace

ZipEntryStreamBuffer::ZipEntryStreamBuffer(const ZipEntrySource& source)
    : m_owner(source.owner), m_reader(openEntry(source)) {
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
  std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
  std::memcpy(buffer, gptr(), static_cast<std::size_t>(done));
  gbump(static_cast<int>(done));
  if (count - done >= static_cast<std::streamsize>(m_buffer.size())) {
    // Large reads skip the refill buffer.
    while (done < count) {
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
    : m_owner(source.owner), m_reader(openEntry(source)), m_size(source.size) {
  m_buffer.reserve(kInflateStep);
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

bool SeekableZipEntryStreamBuffer::isArchiveOpen() const noexcept { return !m_reader || m_reader->isArchiveOpen(); }

void SeekableZipEntryStreamBuffer::fillTo(unsigned long long target) {
  if (!m_reader || m_failed || m_inflated >= m_size) {
    return;
  }
  const auto position = static_cast<std::size_t>(gptr() - eback());
  const unsigned long long wanted =
      std::min(std::max<unsigned long long>(target + kInflateStep, 2ULL * m_buffer.size()), m_size);
  if (wanted > m_buffer.size()) {
    m_buffer.resize(static_cast<std::size_t>(wanted));
  }
  while (m_inflated < wanted) {
    const auto step = static_cast<std::size_t>(std::min<unsigned long long>(kInflateStep, wanted - m_inflated));
    const long long read = m_reader->read(m_buffer.data() + m_inflated, step);
    if (read < 0) {
      m_failed = true;
      break;
    }
    if (read == 0) {
      break;
    }
    m_inflated += static_cast<unsigned long long>(read);
  }
  setg(m_buffer.data(), m_buffer.data() + position, m_buffer.data() + m_inflated);
}

std::streambuf::int_type SeekableZipEntryStreamBuffer::underflow() {
  if (gptr() == egptr()) {
    fillTo(m_inflated + kInflateStep);
  }
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (m_reader && !m_failed && !m_endConfirmed) {
    // One more read past the last byte lets the reader check the entry's checksum; data
    // beyond the recorded size counts as damage too.
    m_endConfirmed = true;
    char probe = 0;
    m_failed = m_reader->read(&probe, 1) != 0;
  }
  if (m_failed) {
    failRead();
  }
  return traits_type::eof();
}

std::streambuf::pos_type SeekableZipEntryStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                               std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0) {
    return pos_type(off_type(-1));
  }
  off_type base = 0;
  if (direction == std::ios_base::cur) {
    base = gptr() - eback();
  } else if (direction == std::ios_base::end) {
    base = static_cast<off_type>(m_size);
  }
  const off_type target = base + offset;
  if (target < 0 || static_cast<unsigned long long>(target) > m_size) {
    return pos_type(off_type(-1));
  }
  if (static_cast<unsigned long long>(target) > m_inflated) {
    fillTo(static_cast<unsigned long long>(target));
    if (static_cast<unsigned long long>(target) > m_inflated) {
      return pos_type(off_type(-1));  // the entry ended early or its data is damaged
    }
  }
  setg(m_buffer.data(), m_buffer.data() + target, m_buffer.data() + m_inflated);
  return pos_type(target);
}

std::streambuf::pos_type SeekableZipEntryStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

ZipEntryInputStream::ZipEntryInputStream(const ZipEntrySource& source) : std::istream(nullptr), m_buffer(source) {
  rdbuf(&m_buffer);
}

SeekableZipEntryInputStream::SeekableZipEntryInputStream(const ZipEntrySource& source)
    : std::istream(nullptr), m_buffer(source) {
  rdbuf(&m_buffer);
}

}  // namespace fyrne::vfs::detail
