#include "fyrne/audio/detail/WavMetadataChunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>

#include "fyrne/Assert.h"

namespace fyrne::audio::detail {

namespace {

constexpr unsigned long long kChunkHeaderBytes = 8;
// The Description field at the start of a "bext" chunk.
constexpr unsigned long long kBextDescriptionBytes = 256;

std::uint32_t littleEndian32(const char* bytes) noexcept {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) {
    value = (value << 8) | static_cast<unsigned char>(bytes[k]);
  }
  return value;
}

std::string upToZero(std::string text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
    text.resize(zero);
  }
  return text;
}

// Reads ranges of a stream of known length; every range lies inside the stream.
class RangeReader {
public:
  explicit RangeReader(std::istream& stream) : m_stream(stream) {
    m_stream.clear();
    if (m_stream.seekg(0, std::ios::end)) {
      const std::streamoff end = m_stream.tellg();
      m_length = end > 0 ? static_cast<unsigned long long>(end) : 0;
    }
  }

  unsigned long long length() const noexcept { return m_length; }

  // The `size` bytes at `offset`; fewer when the stream delivers fewer.
  std::string read(unsigned long long offset, unsigned long long size) {
    FYRNE_ASSERT(offset <= m_length && size <= m_length - offset, "read past the end of the stream");
    std::string bytes;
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

// Walks the chunks between `begin` and `end`, calling `visit(id, bodyOffset, bodySize)` for
// each until one runs past `end` or cannot be read.
template <typename Visit>
void walkChunks(RangeReader& reader, unsigned long long begin, unsigned long long end, Visit&& visit) {
  unsigned long long offset = begin;
  while (offset <= end && end - offset >= kChunkHeaderBytes) {
    const std::string header = reader.read(offset, kChunkHeaderBytes);
    if (header.size() != kChunkHeaderBytes) {
      return;
    }
    const unsigned long long body = offset + kChunkHeaderBytes;
    const unsigned long long size = littleEndian32(header.data() + 4);
    if (size > end - body) {
      return;
    }
    visit(std::string_view(header.data(), 4), body, size);
    offset = body + size + (size & 1);  // a chunk of odd size is followed by a pad byte
  }
}

std::vector<WavInfoEntry> readInfoEntries(RangeReader& reader, unsigned long long begin, unsigned long long end) {
  std::vector<WavInfoEntry> entries;
  walkChunks(reader, begin, end, [&](std::string_view id, unsigned long long body, unsigned long long size) {
    entries.push_back({std::string(id), upToZero(reader.read(body, size))});
  });
  return entries;
}

}  // namespace

std::vector<WavMetadataChunk> readWavMetadataChunks(std::istream& stream) {
  std::vector<WavMetadataChunk> chunks;
  RangeReader reader(stream);
  constexpr unsigned long long kRiffHeaderBytes = 12;
  if (reader.length() < kRiffHeaderBytes) {
    return chunks;
  }
  const std::string riff = reader.read(0, kRiffHeaderBytes);
  if (riff.size() != kRiffHeaderBytes || riff.compare(0, 4, "RIFF") != 0 || riff.compare(8, 4, "WAVE") != 0) {
    return chunks;
  }
  // The declared RIFF size is not trusted: writers that append chunks often leave it stale.
  walkChunks(reader, kRiffHeaderBytes, reader.length(),
             [&](std::string_view id, unsigned long long body, unsigned long long size) {
               if (id == "bext") {
                 const unsigned long long field = std::min(size, kBextDescriptionBytes);
                 chunks.push_back({"bext", upToZero(reader.read(body, field)), {}});
               } else if (id == "LIST" && size >= 4 && reader.read(body, 4) == "INFO") {
                 chunks.push_back({"LIST", {}, readInfoEntries(reader, body + 4, body + size)});
               } else if (id == "iXML" && size <= kMaxIxmlChunkBytes) {
                 chunks.push_back({"iXML", reader.read(body, size), {}});
               }
             });
  return chunks;
}

}  // namespace fyrne::audio::detail
