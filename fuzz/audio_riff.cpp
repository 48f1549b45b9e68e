// The chunk tree of RIFF files as it is checked before libsndfile reads one: arbitrary bytes,
// whose walk must end and stay inside the input. Every read of the walk asserts that it lies
// inside the stream, so a walk that would read past the input's end aborts the target.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fyrne/audio/detail/RiffStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  (void)fyrne::audio::detail::checkRiffStructure(stream);
  return 0;
}
