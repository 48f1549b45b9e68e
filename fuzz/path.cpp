// Path parsing and the operations on parsed paths, and portable names. The input holds two
// texts (split at the first newline): a path and a second path or name part.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Check.h"
#include "SplitInput.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, second] = fuzzing::splitInput(data, size);
  const fyrne::Path path(first);
  const fyrne::Path other(second);
  (void)path.segments();
  (void)path.fileName();
  (void)path.fileNameWithoutExtension();
  (void)path.fileExtension();
  (void)path.isAbsolute();
  (void)path.hash();
  (void)path.checkPortable();
  (void)path.getParent();
  (void)path.getRelative(second);
  (void)path.getSibling(second);
  (void)path.replaceExtension(second);
  (void)path.addExtension(second);
  (void)path.withPrefix(second);
  (void)path.resolve(other);
  (void)path.makeAbsolute(other);
  (void)path.relativeTo(other);
  (void)path.isChildOf(other);
  (void)(path == other);
  (void)fyrne::Path::makeRoot(second);
  // An address keeps its query and fragment as written, and its file name is a name of its path.
  if (path.isAddress()) {
    if (const std::size_t query = first.find_first_of("?#"); query != std::string_view::npos) {
      fuzzing::check(path.text().ends_with(first.substr(query)));
    }
    fuzzing::check(path.fileName().find_first_of("?#/") == std::string_view::npos);
    fuzzing::check(fyrne::Path(path.text()) == path);
  }
  const std::string portable = fyrne::Path::makePortableName(first);
  // A name it makes is one segment that passes the rules (255 bytes at most), never hidden.
  const fyrne::Path made(portable);
  if (!portable.empty() && (!made.checkPortable() || made.segmentCount() != 1 || portable.front() == '.')) {
    std::abort();
  }
  return 0;
}
