// Reading every entry of a ZIP archive in chunks (stored and deflated data, damaged streams).
// A read stops after 4 MiB of content, so that a small archive declaring a huge entry costs no
// more than that.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ZipInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zip = fuzzing::indexArchive(data, size);
  if (!zip->isAvailable()) {
    return 0;
  }
  std::vector<fyrne::vfs::File> files;
  for (const fyrne::Path& root : zip->getRoots()) {
    fuzzing::collectFiles(zip->getFile(root), files);
  }
  constexpr std::size_t kLimit = 4 << 20;
  std::size_t chunk = 1;
  for (const fyrne::vfs::File& file : files) {
    std::size_t total = 0;
    std::uint8_t sum = 0;
    (void)file.readContent(
        [&](std::span<const std::uint8_t> bytes) {
          for (std::uint8_t byte : bytes) {
            sum = static_cast<std::uint8_t>(sum + byte);
          }
          total += bytes.size();
          return total < kLimit;
        },
        chunk);
    chunk = chunk * 7 % 65536 + 1;  // varied chunk sizes, from 1 byte up
  }
  return 0;
}
