// Indexing of a ZIP archive: central directory, local headers, extra fields, names; then the
// index is walked and every entry's details read. The walk finds every node the index counts,
// each file it lists is owned and has its recorded CRC, and the total size the index gives
// (which the extract step asks the disk for) covers the files listed.

#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "ZipInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzing::check;
  auto zip = fuzzing::indexArchive(data, size);
  if (!zip->isAvailable()) {
    return 0;
  }
  const fuzzing::Listing listing = fuzzing::listArchive(*zip);
  if (listing.complete) {
    // The roots (an archive without entries has none), the directories below them and the files.
    std::size_t roots = 0;
    for (const fyrne::Path& root : zip->getRoots()) {
      roots += zip->getFile(root).exists() ? 1 : 0;
    }
    check(zip->getEntryCount() == roots + listing.directories + listing.files.size());
  }
  unsigned long long listed = 0;
  for (const fyrne::vfs::File& file : listing.files) {
    listed += file.size();
    (void)file.lastWriteTime();
    check(zip->owns(file.path(), true) && zip->getCrc32(file.path()).has_value());
  }
  check(listed <= zip->getTotalSize());
  return 0;
}
