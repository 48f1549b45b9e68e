// Version texts of the cloud's client details and of saved data: "major.minor.patch".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qeth::common::Version version = qeth::common::parseVersion(text);
  // The strict scan and the lenient reading agree wherever the scan finds a version.
  if (const std::optional<qeth::common::Version> scanned = qeth::common::scanVersion(text);
      scanned && *scanned != version) {
    std::abort();
  }
  // Whatever was read writes back to a text that reads as the same version.
  if (qeth::common::parseVersion(version.toString()) != version) {
    std::abort();
  }
  return 0;
}
