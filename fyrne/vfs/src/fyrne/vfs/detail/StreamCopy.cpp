#include "fyrne/vfs/detail/StreamCopy.h"

#include <array>

namespace fyrne::vfs::detail {

bool copyStream(std::istream& in, std::ostream& out) {
  if (!in.good() || !out.good()) {
    return false;
  }
  std::array<char, 65536> buffer;
  while (in.good()) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize count = in.gcount();
    if (count > 0 && !out.write(buffer.data(), count)) {
      return false;
    }
  }
  return in.eof() && !in.bad() && out.good();
}

}  // namespace fyrne::vfs::detail
