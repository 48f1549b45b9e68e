#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fyrne::vfs::test {

// Hand-made ZIP archives for the cases ordinary tools do not write: damaged headers, special
// extra fields, raw names. Entries are stored (method 0) unless told otherwise.
struct CraftedEntry {
  std::string name;  // the central directory's name, raw bytes
  std::string content;
  std::string localExtra;                // raw extra field of the local header
  std::optional<std::string> localName;  // the local header's name, when it should differ
  std::uint16_t method = 0;              // written as given; the content stays raw
  std::uint16_t flags = 0;               // general purpose bits, written as given
  std::optional<std::uint32_t> declaredSize;  // the uncompressed size, when it should lie
  bool corruptCrc = false;
  bool corruptLocalSignature = false;
  std::uint16_t dosTime = 12 << 11;                                 // 12:00:00
  std::uint16_t dosDate = ((2020 - 1980) << 9) | (6 << 5) | 15;    // 2020-06-15
  std::uint32_t externalAttributes = 0;
};

// A stored entry with the given name and content.
inline CraftedEntry entry(std::string name, std::string content = {}) {
  CraftedEntry result;
  result.name = std::move(name);
  result.content = std::move(content);
  return result;
}

inline std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
    }
  }
  return ~crc;
}

inline void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// One extra field: id, size, data.
inline std::string extraField(std::uint16_t id, std::string_view data) {
  std::string field;
  put16(field, id);
  put16(field, static_cast<std::uint32_t>(data.size()));
  field += data;
  return field;
}

// The Unicode path field (0x7075): version 1, the checksum of the central name, the name.
inline std::string unicodePathField(std::string_view name, std::string_view centralName = {}) {
  std::string data(1, '\1');
  put32(data, crc32(centralName));
  data += name;
  return extraField(0x7075, data);
}

// The extended timestamp field (0x5455) with the times its flags announce.
inline std::string timestampField(std::uint8_t flags, std::uint32_t modified, std::uint32_t accessed = 0) {
  std::string data(1, static_cast<char>(flags));
  put32(data, modified);
  if ((flags & 2) != 0) {
    put32(data, accessed);
  }
  return extraField(0x5455, data);
}

inline std::string craftZip(const std::vector<CraftedEntry>& entries) {
  std::string archive;
  std::string directory;
  for (const CraftedEntry& entry : entries) {
    const std::string& localName = entry.localName ? *entry.localName : entry.name;
    const std::uint32_t crc = crc32(entry.content) ^ (entry.corruptCrc ? 0x1234u : 0u);
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const auto size = static_cast<std::uint32_t>(entry.content.size());
    const std::uint32_t declared = entry.declaredSize.value_or(size);

    put32(archive, entry.corruptLocalSignature ? 0x04034b51 : 0x04034b50);
    put16(archive, 20);
    put16(archive, entry.flags);
    put16(archive, entry.method);
    put16(archive, entry.dosTime);
    put16(archive, entry.dosDate);
    put32(archive, crc);
    put32(archive, size);
    put32(archive, declared);
    put16(archive, static_cast<std::uint32_t>(localName.size()));
    put16(archive, static_cast<std::uint32_t>(entry.localExtra.size()));
    archive += localName;
    archive += entry.localExtra;
    archive += entry.content;

    put32(directory, 0x02014b50);
    put16(directory, 0x031E);  // made by Unix, version 3.0
    put16(directory, 20);
    put16(directory, entry.flags);
    put16(directory, entry.method);
    put16(directory, entry.dosTime);
    put16(directory, entry.dosDate);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, declared);
    put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, entry.externalAttributes);
    put32(directory, offset);
    directory += entry.name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, 0);
  return archive;
}

}  // namespace fyrne::vfs::test
