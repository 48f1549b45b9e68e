#pragma once

#include <string>
#include <string_view>

namespace fyrne::net {

// The address as logs and metrics may keep it: scheme, host, port and path. The user part of
// the authority ("user:password@") and the query and fragment are left out, since a service
// may hand out addresses that carry a signature, a token or a password there. An address
// without "//" has no authority: only its query and fragment go.
std::string redactedUrl(std::string_view url);

}  // namespace fyrne::net
