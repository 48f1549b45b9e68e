/*
 * Pumps one stream into another through a fixed 64 KiB buffer. copyToFile adds the opening of the
 * target and a final flush around copyStream, and turns failures into an error.
 */
#include "fyrne/vfs/detail/StreamCopy.h"

#include <array>

#include "fyrne/Error.h"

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
  // A last short read sets both eof and fail, so only bad counts as an input error. An input of
  // exactly 65536 bytes ends on a second, empty read.
  return in.eof() && !in.bad() && out.good();
}

Result<Nothing> copyToFile(std::unique_ptr<std::istream> input, File& target) {
  if (!input) {
    return Error("Failed to create input stream");
  }
  auto output = target.openOutputStream(false);
  if (!output) {
    return Error("Failed to create output stream");
  }
  if (!copyStream(*input, *output) || !output->flush()) {
    return Error("Failed to write to output stream");
  }
  return Nothing{};
}

}  // namespace fyrne::vfs::detail
