// Version texts of the cloud's client details and of saved data: "major.minor.patch".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qeth::common::Version version =
      qeth::common::parseVersion(std::string_view(reinterpret_cast<const char*>(data), size));
  // Whatever was read writes back to a text that reads as the same version.
  if (qeth::common::parseVersion(version.toString()) != version) {
    std::abort();
  }
  return 0;
}
