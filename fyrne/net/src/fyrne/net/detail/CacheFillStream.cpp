/*
 * Serves reads from one buffer, whose first byte stands at resource offset m_start. A seek only
 * changes the offset; the next underflow drives the transfer up to it with fetchTo, then fills the
 * buffer through readCopy or readNetwork. m_copyWhole chooses between the two, and once giveUpCopy
 * has cleared it nothing sets it again.
 */
#include "CacheFillStream.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "fyrne/net/HttpInputStream.h"

namespace fyrne::net::detail {
namespace {

constexpr long long kReadChunk = 64 * 1024;

}  // namespace

// m_url is declared before m_transfer and so copies the address before it is moved away. The
// streambuf base likewise precedes the istream base that receives its pointer.
CacheFillStream::CacheFillStream(std::string url, vfs::File copy, std::unique_ptr<std::ostream> copyStream,
                                 ComponentHandle<CacheFileState> entry)
    : std::istream(static_cast<std::streambuf*>(this)),
      m_url(url),
      m_transfer(std::move(url), std::move(copyStream), std::move(entry)),
      m_copyFile(std::move(copy)) {
  if (!m_transfer.open(0)) {
    setstate(std::ios_base::failbit);
  }
}

CacheFillStream::~CacheFillStream() = default;

// With no get area the pointers are null and their difference is 0, which leaves m_start as the
// position.
long long CacheFillStream::position() const noexcept { return m_start + static_cast<long long>(gptr() - eback()); }

void CacheFillStream::moveTo(long long target) {
  const auto held = static_cast<long long>(egptr() - eback());
  // With m_start 65536 and 65536 bytes held, target 70000 only moves the read pointer to index
  // 4464. Target 131072 is one past the held bytes, so the area is dropped.
  if (target >= m_start && target < m_start + held) {
    setg(eback(), eback() + (target - m_start), egptr());
    return;
  }
  setg(nullptr, nullptr, nullptr);
  m_start = target;
}

void CacheFillStream::fetchTo(long long target) {
  // The byte at target is held only once delivered() exceeds it: for target 100, a transfer that
  // has delivered 100 bytes must go on.
  while (!m_ended && m_copyWhole && m_transfer.delivered() <= target) {
    if (m_transfer.fill() == 0) {
      m_ended = true;
    } else if (!m_transfer.copying()) {
      giveUpCopy();
    }
  }
  // The transfer sees its end, and records the copy complete, only when asked past the last byte.
  if (!m_ended && m_copyWhole) {
    const std::optional<long long> total = m_transfer.length();
    if (total && m_transfer.delivered() >= *total && m_transfer.fill() == 0) {
      m_ended = true;
    }
  }
}

void CacheFillStream::giveUpCopy() {
  m_copyWhole = false;
  m_transfer.close();
}

void CacheFillStream::show(long long target, std::size_t count) {
  m_buffer.resize(count);
  m_start = target;
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + count);
}

bool CacheFillStream::readCopy(long long target) {
  if (!m_copy) {
    m_copy = m_copyFile.adapter().openInputStream();
  }
  if (m_copy && *m_copy) {
    // The caller ensures target < delivered(), so the size is above 0. With 100000 bytes delivered
    // and target 70000, 30000 are asked for.
    m_buffer.resize(static_cast<std::size_t>(std::min(kReadChunk, m_transfer.delivered() - target)));
    m_copy->clear();
    if (m_copy->seekg(target)) {
      m_copy->read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
      if (const std::streamsize got = m_copy->gcount(); got > 0) {
        show(target, static_cast<std::size_t>(got));
        return true;
      }
    }
  }
  // A copy that cannot be read back leaves the network.
  giveUpCopy();
  return readNetwork(target);
}

bool CacheFillStream::readNetwork(long long target) {
  if (!m_network) {
    m_network = makeHttpInputStream(m_url);
  }
  // An earlier read that met the end leaves failbit set, and tellg would then answer -1.
  m_network->clear();
  // Reading straight on needs no seek, so the open stream simply continues.
  if (m_network->tellg() != target) {
    m_network->seekg(target);
  }
  m_buffer.resize(static_cast<std::size_t>(kReadChunk));
  m_network->read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
  const std::streamsize got = m_network->gcount();
  if (got <= 0) {
    // A read that throws inside the stream sets badbit, which tells a broken transfer from a plain
    // end.
    if (m_network->bad()) {
      throw std::ios_base::failure("HTTP stream read failed", std::make_error_code(std::io_errc::stream));
    }
    return false;
  }
  show(target, static_cast<std::size_t>(got));
  return true;
}

std::streambuf::int_type CacheFillStream::underflow() {
  if (gptr() < egptr()) {
    return std::streambuf::traits_type::to_int_type(*gptr());
  }
  const long long target = position();
  fetchTo(target);
  bool shown = false;
  // Tested after fetchTo, which may have given up the copy. If the copy is still whole but ends at
  // or before target, the resource has ended.
  if (m_copyWhole && target < m_transfer.delivered()) {
    shown = readCopy(target);
  } else if (!m_copyWhole) {
    shown = readNetwork(target);
  }
  if (!shown) {
    moveTo(target);
    return std::streambuf::traits_type::eof();
  }
  return std::streambuf::traits_type::to_int_type(*gptr());
}

std::streambuf::pos_type CacheFillStream::seekoff(std::streambuf::off_type offset, std::ios_base::seekdir direction,
                                                   std::ios_base::openmode) {
  long long target = offset;
  if (direction == std::ios_base::cur) {
    target += position();
  } else if (direction == std::ios_base::end) {
    const std::optional<long long> total = m_transfer.length();
    // Without an announced length the end is unknown, so the seek fails and the position stays.
    // With length 1000, offset -100 leads to 900.
    if (!total) {
      return std::streambuf::pos_type(std::streambuf::off_type(-1));
    }
    target += *total;
  }
  if (target < 0) {
    return std::streambuf::pos_type(std::streambuf::off_type(-1));
  }
  moveTo(target);
  return std::streambuf::pos_type(target);
}

std::streambuf::pos_type CacheFillStream::seekpos(std::streambuf::pos_type position, std::ios_base::openmode mode) {
  return seekoff(std::streambuf::off_type(position), std::ios_base::beg, mode);
}

}  // namespace fyrne::net::detail
