// The list filter's search query: words, quoted phrases and excluded terms.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/SearchQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)qeth::common::parseSearchQuery(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
