// Sign-in redirect addresses as a forwarded command line or a dropped link brings them: what the
// application writes into its log in place of a refused one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "app/RedirectAddress.h"
#include "fyrne/net/UrlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const std::string redacted = qeth::app::redactRedirectAddress(address);
  const auto original = fyrne::net::detail::parseQueryString(address);
  const auto parsed = fyrne::net::detail::parseQueryString(redacted);
  // The same parameters, and none of the two secrets survives.
  fuzzing::check(parsed.size() == original.size());
  for (const auto& entry : parsed) {
    fuzzing::check(original.contains(entry.key));
    if (entry.key == "code" || entry.key == "state") {
      fuzzing::check(entry.value.empty() || entry.value == "***");
    } else {
      fuzzing::check(entry.value == original.find(entry.key)->value);
    }
  }
  // Redacting twice changes nothing more.
  fuzzing::check(qeth::app::redactRedirectAddress(redacted) == redacted);
  return 0;
}
