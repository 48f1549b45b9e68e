/*
 * Turns bytes of a seekable stream into strings and integers: the reader measures the stream once,
 * then fetches ranges by absolute offset, and the free functions decode integers from such bytes
 * whatever the host's byte order.
 */
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "fyrne/Assert.h"

namespace fyrne::audio::detail {

inline std::uint32_t littleEndian32(const char* bytes) noexcept {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) {
    // Without the cast, a negative char would sign-extend and overwrite the higher bytes. Bytes 10
    // 01 00 00 (hex) give 0x110 = 272.
    value = (value << 8) | static_cast<unsigned char>(bytes[k]);
  }
  return value;
}

inline std::uint32_t bigEndian32(const char* bytes) noexcept {
  std::uint32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    value = (value << 8) | static_cast<unsigned char>(bytes[k]);
  }
  return value;
}

inline unsigned long long littleEndian64(const char* bytes) noexcept {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return littleEndian32(bytes) | (static_cast<unsigned long long>(littleEndian32(bytes + 4)) << 32);
}

// Reads ranges of a stream of known length; every range lies inside the stream.
class StreamRangeReader {
public:
  explicit StreamRangeReader(std::istream& stream) : m_stream(stream) {
    m_stream.clear();
    if (m_stream.seekg(0, std::ios::end)) {
      const std::streamoff end = m_stream.tellg();
      m_length = end > 0 ? static_cast<unsigned long long>(end) : 0;
    }
  }

  unsigned long long length() const noexcept { return m_length; }

  // The `size` bytes at `offset`; fewer when the stream delivers fewer.
  std::string read(unsigned long long offset, unsigned long long size) {
    // Subtracting instead of adding offset and size keeps a huge size from wrapping around.
    FYRNE_ASSERT(offset <= m_length && size <= m_length - offset, "read past the end of the stream");
    std::string bytes;
    // An earlier short read leaves failbit set, which would make seekg() fail.
    m_stream.clear();
    if (!m_stream.seekg(static_cast<std::streamoff>(offset))) {
      return bytes;
    }
    bytes.resize(static_cast<std::size_t>(size));
    m_stream.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(m_stream.gcount()));
    return bytes;
  }

private:
  std::istream& m_stream;
  unsigned long long m_length = 0;
};

}  // namespace fyrne::audio::detail
