#include "common/HttpReasonPhrase.h"

#include <cstdint>
#include <utility>

namespace qeth::common {

std::string_view httpReasonPhrase(fyrne::net::HttpStatusCode code) noexcept {
  for (const fyrne::net::HttpStatus& status : fyrne::net::kHttpStatuses) {
    if (status.code == code) {
      return status.reasonPhrase;
    }
  }
  return {};
}

std::string_view httpReasonPhrase(long long number) noexcept {
  // A number past the code's 32 bits is no code, rather than the code it would truncate to.
  if (!std::in_range<std::uint32_t>(number)) {
    return {};
  }
  return httpReasonPhrase(static_cast<fyrne::net::HttpStatusCode>(number));
}

}  // namespace qeth::common
