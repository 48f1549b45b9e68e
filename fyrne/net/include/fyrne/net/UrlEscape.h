#pragma once

#include <string>
#include <string_view>

#include "fyrne/Dictionary.h"

namespace fyrne::net {

// Percent-encodes every byte but ASCII letters, digits and "-._~" (a blank becomes "%20").
// Usable at any time, also before the net module is loaded and after it was shut down.
std::string escapeUrlComponent(std::string_view text);

// Decodes "%XX" sequences; a "+" stays a "+".
std::string unescapeUrlComponent(std::string_view text);

namespace detail {

// The pairs of a query or form text: everything up to the first "?" is dropped, pairs are
// split at "&" and at the first "=", "+" stands for a blank, and keys and values are
// percent-decoded. A later pair replaces an earlier one with the same key.
Dictionary<std::string> parseQueryString(std::string_view text);

}  // namespace detail
}  // namespace fyrne::net
