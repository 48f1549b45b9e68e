// The earlier application's settings file: magic, pair count and NUL-terminated key and value
// texts, read through a memory stream, with the typed getters over every stored value.

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/LegacyFileChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qeth::app::testing::legacy_checks::checkSettings(std::span(data, size));
  return 0;
}
