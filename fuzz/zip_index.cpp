// Indexing of a ZIP archive: central directory, local headers, extra fields, names; then the
// index is walked and every entry's details read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZipInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zip = fuzzing::indexArchive(data, size);
  if (!zip->isAvailable()) {
    return 0;
  }
  (void)zip->getEntryCount();
  (void)zip->getTotalSize();
  std::vector<fyrne::vfs::File> files;
  for (const fyrne::Path& root : zip->getRoots()) {
    fuzzing::collectFiles(zip->getFile(root), files);
  }
  for (const fyrne::vfs::File& file : files) {
    (void)file.size();
    (void)file.lastWriteTime();
    (void)zip->owns(file.path(), true);
  }
  return 0;
}
