/*
 * Recognises sign-in redirect addresses and masks their confidential values for logging. The
 * redaction walks the query pair by pair and copies the text as it came, except for the masked
 * values.
 */
#include "app/RedirectAddress.h"

#include <algorithm>

#include "fyrne/net/UrlEscape.h"

namespace qeth::app {
namespace {

constexpr std::string_view kRedirectAddress = "Brenthaval-Doravin://authentication";
constexpr std::string_view kLowerCaseScheme = "brenthaval-doravin";

// A key as the query parser reads it: "+" is a blank, then percent-decoded.
std::string decodedKey(std::string_view key) {
  std::string plain(key);
  // Done before the decoding, so that an escaped plus ("%2B") remains a plus.
  std::replace(plain.begin(), plain.end(), '+', ' ');
  return fyrne::net::unescapeUrlComponent(plain);
}

}  // namespace

bool isRedirectAddress(std::string_view text) {
  return text.starts_with(kRedirectAddress) || text.starts_with(kLowerCaseScheme);
}

std::string redactRedirectAddress(std::string_view address) {
  const std::size_t question = address.find('?');
  const std::size_t queryStart = question == std::string_view::npos ? 0 : question + 1;
  std::string redacted(address.substr(0, queryStart));
  std::string_view rest = address.substr(queryStart);
  while (!rest.empty()) {
    const std::size_t ampersand = rest.find('&');
    const std::string_view pair = rest.substr(0, ampersand);
    const std::size_t equals = pair.find('=');
    const std::string key = decodedKey(pair.substr(0, equals));
    // Only the comparison uses the decoded key: "?code=ab&c%6Fde=1&x=2" becomes
    // "?code=***&c%6Fde=***&x=2". A key without "=" has no value to mask and is copied.
    if (equals != std::string_view::npos && (key == "code" || key == "state")) {
      redacted.append(pair.substr(0, equals + 1)).append("***");
    } else {
      redacted.append(pair);
    }
    if (ampersand == std::string_view::npos) {
      break;
    }
    // Added before the rest is examined, so a trailing "&" is kept.
    redacted += '&';
    rest.remove_prefix(ampersand + 1);
  }
  return redacted;
}

}  // namespace qeth::app
