// Reading every entry of a ZIP archive in chunks (stored and deflated data, damaged streams).
// A read stops after 4 MiB of content, so that a small archive declaring a huge entry costs no
// more than that. A read that succeeds agrees with the index: as many bytes as the entry's size,
// with the CRC-32 the archive records for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Check.h"
#include "ZipInput.h"

namespace {

// The CRC-32 of ZIP archives (reflected polynomial 0xEDB88320), computed here apart from the
// reader's own check.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      std::uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) {
        value = (value & 1U) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
      }
      entries[i] = value;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : bytes) {
    crc = table[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zip = fuzzing::indexArchive(data, size);
  if (!zip->isAvailable()) {
    return 0;
  }
  constexpr std::size_t kLimit = 4 << 20;
  std::size_t chunk = 1;
  for (const fyrne::vfs::File& file : fuzzing::listArchive(*zip).files) {
    if (const auto content = fuzzing::contentWithin(file, kLimit, chunk)) {
      fuzzing::check(content->size() == file.size() && zip->getCrc32(file.path()) == crc32Of(*content));
    }
    chunk = chunk * 7 % 65536 + 1;  // varied chunk sizes, from 1 byte up
  }
  return 0;
}
