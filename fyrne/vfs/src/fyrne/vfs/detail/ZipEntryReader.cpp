/*
 * Decodes one archive entry in forward order and checks it as it goes. The first read runs start,
 * which finds the data behind the local header and prepares the counters and, for deflated
 * entries, zlib. Each later read goes to readStored or readDeflated, and read itself keeps the
 * running size and checksum. Both paths end in finish, which compares these totals with the
 * location. A failure is kept in the state, so later reads return -1 until rewind.
 */
#include "fyrne/vfs/detail/ZipEntryReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace fyrne::vfs::detail {
namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::size_t kInputBufferSize = 65536;

// zlib counts in uInt; larger requests are served in several steps.
constexpr std::size_t kMaxStep = 1U << 30;

}  // namespace

ZipEntryReader::ZipEntryReader(std::unique_ptr<std::istream> stream, const ZipEntryLocation& location)
    : m_stream(std::move(stream)), m_location(location) {
  if (m_stream && !m_stream->good()) {
    m_stream.reset();  // a stream whose file could not be opened (it is gone, say)
  }
  m_decodable = (m_location.flags & kEncryptedFlag) == 0 &&
                (m_location.method == kStored || m_location.method == kDeflated);
}

ZipEntryReader::~ZipEntryReader() {
  // inflateEnd may run only on a state that inflateInit2 set up, which an unread or stored entry
  // never has.
  if (m_inflateReady) {
    inflateEnd(&m_inflate);
  }
}

// Only resets the bookkeeping. The stream is moved by start on the next read, and the zlib state
// is kept so that start can reset it instead of allocating it again. A failed reader gets a new
// attempt too.
void ZipEntryReader::rewind() {
  m_state = State::kUnstarted;
  m_produced = 0;
  m_crc = 0;
  m_streamEnded = false;
}

bool ZipEntryReader::start() {
  if (!m_stream || !m_decodable) {
    return false;
  }
  std::array<std::uint8_t, kZipLocalHeaderSize> header{};
  m_stream->clear();
  if (!m_stream->seekg(static_cast<std::streamoff>(m_location.localHeaderOffset)) ||
      !m_stream->read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()))) {
    return false;
  }
  // The data offset has to come from the local header, because its name and extra lengths may
  // differ from those in the central directory.
  const auto dataOffset = localDataOffset(header.data(), m_location.localHeaderOffset);
  if (!dataOffset) {
    return false;
  }
  // Skipped by reading on: a seek would drop the stream's buffer, which usually holds the data.
  const auto skipped = static_cast<std::streamsize>(*dataOffset - m_location.localHeaderOffset - header.size());
  if (!m_stream->ignore(skipped) || m_stream->gcount() != skipped) {
    return false;
  }
  m_compressedLeft = m_location.compressedSize;
  m_produced = 0;
  m_crc = crc32(0, nullptr, 0);
  m_streamEnded = false;
  if (m_location.method == kDeflated) {
    // The input buffer never exceeds what the entry declares, nor a fixed bound.
    m_input.resize(static_cast<std::size_t>(std::min<unsigned long long>(kInputBufferSize, m_compressedLeft)));
    if (!m_inflateReady) {
      // Negative window bits select raw deflate data, since zip entries carry no zlib header or
      // trailer.
      if (inflateInit2(&m_inflate, -MAX_WBITS) != Z_OK) {
        return false;
      }
      m_inflateReady = true;
    } else if (inflateReset(&m_inflate) != Z_OK) {
      return false;
    }
    // With no input pending, the first pass through readDeflated calls refill.
    m_inflate.next_in = m_input.data();
    m_inflate.avail_in = 0;
  }
  m_state = State::kReading;
  return true;
}

long long ZipEntryReader::read(void* buffer, std::size_t count) {
  if (m_state == State::kUnstarted && !start()) {
    return fail();
  }
  if (m_state == State::kFailed) {
    return -1;
  }
  if (m_state == State::kEnded) {
    return 0;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  count = std::min(count, kMaxStep);
  // A zero count must stop here. readStored would take it for the end of the data and run finish,
  // which fails while bytes are still missing.
  if (count == 0) {
    return 0;
  }
  const long long read = m_location.method == kStored ? readStored(out, count) : readDeflated(out, count);
  if (read <= 0) {
    return read;
  }
  m_produced += static_cast<unsigned long long>(read);
  // Checked after every step, so an entry that inflates beyond its declared size stops early. With
  // a size of 100, a step giving 4096 bytes fails at once.
  if (m_produced > m_location.size) {
    return fail();
  }
  // The checksum covers the decompressed bytes and must see every step in order, because finish
  // compares the total.
  m_crc = crc32(m_crc, out, static_cast<uInt>(read));
  return read;
}

long long ZipEntryReader::readStored(unsigned char* buffer, std::size_t count) {
  const auto wanted = static_cast<std::size_t>(std::min<unsigned long long>(count, m_compressedLeft));
  if (wanted == 0) {
    return finish();
  }
  m_stream->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(wanted));
  if (static_cast<std::size_t>(m_stream->gcount()) != wanted) {
    return fail();
  }
  m_compressedLeft -= wanted;
  return static_cast<long long>(wanted);
}

// Called only when zlib has used up its input, as it overwrites m_input from the start. It leaves
// avail_in above zero because the caller has ruled out m_compressedLeft being 0.
bool ZipEntryReader::refill() {
  const auto wanted = static_cast<std::size_t>(std::min<unsigned long long>(m_input.size(), m_compressedLeft));
  m_stream->read(reinterpret_cast<char*>(m_input.data()), static_cast<std::streamsize>(wanted));
  if (static_cast<std::size_t>(m_stream->gcount()) != wanted) {
    return false;
  }
  m_compressedLeft -= wanted;
  m_inflate.next_in = m_input.data();
  m_inflate.avail_in = static_cast<uInt>(wanted);
  return true;
}

long long ZipEntryReader::readDeflated(unsigned char* buffer, std::size_t count) {
  m_inflate.next_out = buffer;
  m_inflate.avail_out = static_cast<uInt>(count);
  while (m_inflate.avail_out > 0 && !m_streamEnded) {
    if (m_inflate.avail_in == 0) {
      if (m_compressedLeft == 0) {
        return fail();  // the compressed data ends before the deflate stream does
      }
      if (!refill()) {
        return fail();
      }
    }
    const int status = inflate(&m_inflate, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      m_streamEnded = true;
    } else if (status != Z_OK) {
      return fail();
    }
  }
  // When the stream ends partway through the buffer, the bytes so far are returned and finish runs
  // on the next call, which produces nothing.
  const std::size_t produced = count - m_inflate.avail_out;
  if (produced == 0) {
    return finish();
  }
  return static_cast<long long>(produced);
}

long long ZipEntryReader::finish() {
  // Both totals are complete only here, so damage may show up after earlier reads have already
  // handed out bytes.
  if (m_produced != m_location.size || m_crc != m_location.crc32) {
    return fail();
  }
  m_state = State::kEnded;
  return 0;
}

long long ZipEntryReader::fail() {
  m_state = State::kFailed;
  return -1;
}

}  // namespace fyrne::vfs::detail
