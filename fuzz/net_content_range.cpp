// The Content-Range of the answer to a resumed download, whose first position must be where the
// partial file ends. A position read is never negative, and the value a server writes for that
// position (and for the total read beside it) reads back the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/net/HttpLineParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fyrne::net::parseContentRangeStart;
  using fyrne::net::parseContentRangeTotal;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<long long> start = parseContentRangeStart(text);
  const std::optional<long long> total = parseContentRangeTotal(text);
  if (!start) {
    return 0;
  }
  fuzzing::check(*start >= 0);
  const std::string position = std::to_string(*start);
  const std::string written =
      "bytes " + position + "-" + position + "/" + (total ? std::to_string(*total) : std::string("*"));
  fuzzing::check(parseContentRangeStart(written) == start && parseContentRangeTotal(written) == total);
  return 0;
}
