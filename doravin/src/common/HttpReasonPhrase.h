#pragma once

#include <string_view>

#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common {

// The standard English reason phrase of an HTTP status ("I'm a teapot" for 418); empty for a
// code outside the table, 0 among them. The texts are constants.
std::string_view httpReasonPhrase(fyrne::net::HttpStatusCode code) noexcept;
std::string_view httpReasonPhrase(long long number) noexcept;

}  // namespace qeth::common
