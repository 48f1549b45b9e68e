// The chunk tree of RIFF files as it is checked before libsndfile reads one: arbitrary bytes,
// whose walk must end and stay inside the input (every read is asserted to), and whose verdict
// does not depend on bytes after the input's end.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Check.h"
#include "fyrne/audio/detail/RiffStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream stream(bytes);
  const bool fits = fyrne::audio::detail::checkRiffStructure(stream).hasValue();
  // The same bytes checked again give the same verdict: the walk keeps no state between files.
  std::istringstream again(bytes);
  fuzzing::check(fyrne::audio::detail::checkRiffStructure(again).hasValue() == fits);
  return 0;
}
