#pragma once

#include <curl/curl.h>

#include <string_view>

namespace fyrne::net::detail {

// The options every transfer of the module gets, whatever its kind:
// - no signals (transfers run on worker threads);
// - only http and https, also on redirects; from an https address only to https; at most 5
//   redirects; credentials headers are dropped on a redirect to another host (libcurl's
//   default, left on);
// - the answers of a proxy's CONNECT stay out of the response headers;
// - certificates are checked against the file named by SSL_CERT_FILE when that is set, else
//   against libcurl's built-in bundle.
void applyCommonOptions(CURL* handle, std::string_view url);

// Ends a transfer that stays below 30 bytes per second for 15 seconds: a stalled server must
// not keep its caller waiting, and the user learns within seconds that it stopped answering.
void applyLowSpeedRule(CURL* handle);

// The redirect limit of every transfer.
inline constexpr long kMaxRedirects = 5;

}  // namespace fyrne::net::detail
