// The seekable stream of ZIP entries: positions forward, backward, from the end and beyond it,
// with short reads after each seek. The positions come from the last bytes of the input, so
// the archive itself stays a valid seed (its end of central directory may be followed by a
// comment). Of an entry that reads whole, every position the stream reports lies within the
// entry, a seek from the start to a position within it lands there, and the bytes read after a
// seek are the entry's bytes at that position.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <vector>

#include "Check.h"
#include "ZipInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzing::check;
  auto zip = fuzzing::indexArchive(data, size);
  if (!zip->isAvailable()) {
    return 0;
  }
  const std::uint8_t* steps = data + (size > 16 ? size - 16 : 0);
  const std::size_t stepCount = size > 16 ? 16 : size;
  char buffer[64];
  for (const fyrne::vfs::File& file : fuzzing::listArchive(*zip).files) {
    auto stream = file.adapter().openInputStream();
    if (!stream) {
      continue;
    }
    // What the stream must give: the entry's bytes, when it reads whole and small.
    const auto content = fuzzing::contentWithin(file, 1 << 20, 4096);
    const auto length = content ? static_cast<std::streamoff>(content->size()) : 0;
    for (std::size_t i = 0; i < stepCount; ++i) {
      const std::uint8_t step = steps[i];
      const auto offset = static_cast<std::streamoff>(step >> 2) * 37 - 64;
      switch (step & 3) {
        case 0:
          stream->seekg(offset < 0 ? -offset : offset, std::ios::beg);
          if (content && std::abs(offset) <= length) {
            check(stream->tellg() == std::abs(offset));
          }
          break;
        case 1:
          stream->seekg(offset, std::ios::cur);
          break;
        case 2:
          stream->seekg(offset > 0 ? -offset : offset, std::ios::end);
          break;
        default:
          break;
      }
      const std::streamoff position = stream->tellg();
      stream->read(buffer, static_cast<std::streamsize>(step % sizeof(buffer)));
      const std::streamsize got = stream->gcount();
      if (content && position >= 0) {
        check(position <= length);
        const auto expected = std::min<std::streamoff>(static_cast<std::streamoff>(step % sizeof(buffer)), length - position);
        check(got == expected &&
              (got == 0 || std::memcmp(buffer, content->data() + position, static_cast<std::size_t>(got)) == 0));
      }
      stream->clear();
    }
  }
  return 0;
}
