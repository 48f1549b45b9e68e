#pragma once

#include <string_view>

#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common {

// The standard English reason phrase of an HTTP status ("I'm a teapot" for 418), as
// fyrne::net::kHttpStatuses lists it; empty for kInvalid and for a code outside the table.
std::string_view httpReasonPhrase(fyrne::net::HttpStatusCode code) noexcept;
std::string_view httpReasonPhrase(long long number) noexcept;

}  // namespace qeth::common
