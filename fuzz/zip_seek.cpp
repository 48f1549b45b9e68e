// The seekable stream of ZIP entries: positions forward, backward, from the end and beyond it,
// with short reads after each seek. The positions come from the last bytes of the input, so
// the archive itself stays a valid seed (its end of central directory may be followed by a
// comment).

#include <cstddef>
#include <cstdint>
#include <istream>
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
  const std::uint8_t* steps = data + (size > 16 ? size - 16 : 0);
  const std::size_t stepCount = size > 16 ? 16 : size;
  char buffer[64];
  for (const fyrne::vfs::File& file : files) {
    auto stream = file.adapter().openInputStream();
    if (!stream) {
      continue;
    }
    for (std::size_t i = 0; i < stepCount; ++i) {
      const std::uint8_t step = steps[i];
      const auto offset = static_cast<std::streamoff>(step >> 2) * 37 - 64;
      switch (step & 3) {
        case 0:
          stream->seekg(offset < 0 ? -offset : offset, std::ios::beg);
          break;
        case 1:
          stream->seekg(offset, std::ios::cur);
          break;
        case 2:
          stream->seekg(offset > 0 ? -offset : offset, std::ios::end);
          break;
        default:
          (void)stream->tellg();
          break;
      }
      stream->read(buffer, static_cast<std::streamsize>(step % sizeof(buffer)));
      stream->clear();
    }
  }
  return 0;
}
