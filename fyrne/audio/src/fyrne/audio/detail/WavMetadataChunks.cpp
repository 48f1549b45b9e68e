#include "fyrne/audio/detail/WavMetadataChunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>

#include "fyrne/audio/detail/StreamRangeReader.h"

namespace fyrne::audio::detail {

namespace {

constexpr unsigned long long kChunkHeaderBytes = 8;
// The Description field at the start of a "bext" chunk.
constexpr unsigned long long kBextDescriptionBytes = 256;

std::string upToZero(std::string text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
    text.resize(zero);
  }
  return text;
}

// Walks the chunks between `begin` and `end`, calling `visit(id, bodyOffset, bodySize)` for
// each until one runs past `end` or cannot be read.
template <typename Visit>
void walkChunks(StreamRangeReader& reader, unsigned long long begin, unsigned long long end, Visit&& visit) {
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

std::vector<WavInfoEntry> readInfoEntries(StreamRangeReader& reader, unsigned long long begin, unsigned long long end) {
  std::vector<WavInfoEntry> entries;
  walkChunks(reader, begin, end, [&](std::string_view id, unsigned long long body, unsigned long long size) {
    entries.push_back({std::string(id), upToZero(reader.read(body, size))});
  });
  return entries;
}

}  // namespace

std::vector<WavMetadataChunk> readWavMetadataChunks(std::istream& stream) {
  std::vector<WavMetadataChunk> chunks;
  StreamRangeReader reader(stream);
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
