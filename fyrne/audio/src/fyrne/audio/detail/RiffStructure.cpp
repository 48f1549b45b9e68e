#include "fyrne/audio/detail/RiffStructure.h"

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fyrne/audio/detail/StreamRangeReader.h"

namespace fyrne::audio::detail {

namespace {

constexpr unsigned long long kChunkHeaderBytes = 8;
constexpr unsigned long long kRiffHeaderBytes = 12;
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFU;
// riffSize, dataSize, sampleCount (64-bit each) and the table's length (32-bit).
constexpr unsigned long long kDs64FixedBytes = 28;
// A table entry: chunk id and 64-bit size.
constexpr unsigned long long kDs64EntryBytes = 12;

bool isPrintable(std::string_view id) {
  for (const char c : id) {
    if (c < 0x20 || c > 0x7E) {
      return false;
    }
  }
  return true;
}

std::string shown(std::string_view id) {
  return isPrintable(id) ? "\"" + std::string(id) + "\"" : "without a chunk id";
}

class Walk {
public:
  Walk(std::istream& stream, std::string_view form) : m_reader(stream), m_bigEndian(form == "RIFX"), m_ds64Form(form == "RF64" || form == "BW64") {}

  Result<Nothing> run() {
    const std::string header = m_reader.read(0, kRiffHeaderBytes);
    m_riffSize = size32(header.data() + 4);
    return walk(kRiffHeaderBytes, m_reader.length(), 0);
  }

private:
  std::uint32_t size32(const char* bytes) const { return m_bigEndian ? bigEndian32(bytes) : littleEndian32(bytes); }

  // The chunks between `begin` and `end`; `depth` 0 is the top level, whose end is the file's.
  Result<Nothing> walk(unsigned long long begin, unsigned long long end, int depth) {
    const std::string_view parent = depth == 0 ? "the file" : "its list";
    unsigned long long offset = begin;
    while (offset < end && end - offset >= kChunkHeaderBytes) {
      if (++m_chunks > kMaxRiffChunks) {
        return Error("more than {} chunks", kMaxRiffChunks);
      }
      const std::string header = m_reader.read(offset, kChunkHeaderBytes);
      if (header.size() != kChunkHeaderBytes) {
        return Error("the chunk at byte {} cannot be read", offset);
      }
      const std::string_view id(header.data(), 4);
      if (depth > 0 && id == std::string_view("\0\0\0\0", 4)) {
        return Nothing{};
      }
      if (!isPrintable(id)) {
        return Error("the chunk at byte {} has no chunk id", offset);
      }
      const unsigned long long body = offset + kChunkHeaderBytes;
      unsigned long long size = size32(header.data() + 4);
      if (depth == 0 && m_ds64Form && size == kSizeInDs64) {
        if (const auto found = m_ds64Sizes.find(std::string(id)); found != m_ds64Sizes.end()) {
          size = found->second;
        }
      }
      if (depth == 0 && id == "data" && (size > end - body || (size == 0 && m_riffSize == 8))) {
        return Nothing{};
      }
      if (size > end - body) {
        return Error("the chunk {} at byte {} runs past the end of {}", shown(id), offset, parent);
      }
      if (depth == 0 && id == "ds64") {
        readDs64(body, size);
      }
      if (id == "LIST" || (depth == 0 && id == "INFO")) {
        if (Result<Nothing> list = walkList(id, offset, body, size, depth); !list) {
          return list;
        }
      }
      offset = next(body + size, size, end);
    }
    return Nothing{};
  }

  // Where the chunk after one that ends at `after` starts. A chunk of odd size is followed by a
  // pad byte, which the last chunk of a parent may lack; some writers leave it out between
  // chunks too, so the unpadded place serves where a chunk id stands there and none after the pad.
  unsigned long long next(unsigned long long after, unsigned long long size, unsigned long long end) {
    if ((size & 1) == 0 || after + 1 + 4 > end) {
      return after + (size & 1);
    }
    if (isPrintable(m_reader.read(after + 1, 4)) || !isPrintable(m_reader.read(after, 4))) {
      return after + 1;
    }
    return after;
  }

  // The entries of a "LIST" chunk after its list type, or of a top-level "INFO" chunk.
  Result<Nothing> walkList(std::string_view id, unsigned long long offset, unsigned long long body,
                           unsigned long long size, int depth) {
    if (depth + 1 > kMaxRiffListDepth) {
      return Error("the chunk {} at byte {} lies deeper than {} lists", shown(id), offset, kMaxRiffListDepth);
    }
    unsigned long long first = body;
    if (id == "LIST") {
      if (size < 4 || !isPrintable(m_reader.read(body, 4))) {
        return Error("the chunk \"LIST\" at byte {} has no list type", offset);
      }
      first += 4;
    }
    return walk(first, body + size, depth + 1);
  }

  // The 64-bit sizes of an RF64 file: of "data", and of the chunks its table names.
  void readDs64(unsigned long long body, unsigned long long size) {
    if (size < kDs64FixedBytes) {
      return;
    }
    const std::string fixed = m_reader.read(body, kDs64FixedBytes);
    if (fixed.size() != kDs64FixedBytes) {
      return;
    }
    m_ds64Sizes["data"] = littleEndian64(fixed.data() + 8);
    const unsigned long long entries = littleEndian32(fixed.data() + 24);
    const unsigned long long room = (size - kDs64FixedBytes) / kDs64EntryBytes;
    for (unsigned long long k = 0; k < entries && k < room; ++k) {
      const std::string entry = m_reader.read(body + kDs64FixedBytes + k * kDs64EntryBytes, kDs64EntryBytes);
      if (entry.size() == kDs64EntryBytes) {
        m_ds64Sizes[entry.substr(0, 4)] = littleEndian64(entry.data() + 4);
      }
    }
  }

  StreamRangeReader m_reader;
  bool m_bigEndian;
  bool m_ds64Form;
  std::uint32_t m_riffSize = 0;
  unsigned long long m_chunks = 0;
  std::unordered_map<std::string, unsigned long long> m_ds64Sizes;
};

}  // namespace

Result<Nothing> checkRiffStructure(std::istream& stream) {
  StreamRangeReader reader(stream);
  if (reader.length() < kRiffHeaderBytes) {
    return Nothing{};
  }
  const std::string header = reader.read(0, kRiffHeaderBytes);
  if (header.size() != kRiffHeaderBytes || header.compare(8, 4, "WAVE") != 0) {
    return Nothing{};
  }
  const std::string_view form(header.data(), 4);
  if (form != "RIFF" && form != "RIFX" && form != "RF64" && form != "BW64") {
    return Nothing{};
  }
  return Walk(stream, form).run();
}

}  // namespace fyrne::audio::detail
