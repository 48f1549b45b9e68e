#pragma once

#include <string>
#include <string_view>

namespace qeth::app {

// Whether a text handed to the application (a forwarded command-line argument, a dropped path) is
// a sign-in redirect address: it begins with "Brenthaval-Doravin://authentication", or with the
// scheme in lower case, "brenthaval-doravin", as browsers may pass it. Compared byte-wise.
bool isRedirectAddress(std::string_view text);

// The address with the values of its "code" and "state" parameters replaced by "***", so that a
// logged line never carries a usable authorisation code or sign-in state. The query is split as
// fyrne::net::detail::parseQueryString splits it (after the first "?", or the whole text without
// one), so every pair that parses as "code" or "state" is caught, however its key is escaped.
std::string redactRedirectAddress(std::string_view address);

}  // namespace qeth::app
