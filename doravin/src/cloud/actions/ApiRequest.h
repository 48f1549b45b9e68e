#pragma once

#include <string_view>

#include "fyrne/Error.h"
#include "fyrne/LogLevel.h"
#include "fyrne/fwd.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"

namespace qeth::cloud::actions {

// The path every cloud API address begins with after the endpoint.
inline constexpr std::string_view kApiBasePath = "/client/api/v4";

// A GET of the cloud API at `path` (below the base path) with the common request settings: body
// in memory, redirects followed, no parameters or headers yet.
fyrne::net::actions::HttpGet makeApiGet(const fyrne::ActionContext& context, std::string_view path);

// A POST of the cloud API at `path` with the common request settings: its parameters travel as a
// JSON object ("application/json").
fyrne::net::actions::HttpPost makeApiPost(const fyrne::ActionContext& context, std::string_view path);

// An error whose payload is the InternalError of `level` with `details`.
fyrne::Error makeInternalError(fyrne::LogLevel level, std::string_view details);

}  // namespace qeth::cloud::actions
