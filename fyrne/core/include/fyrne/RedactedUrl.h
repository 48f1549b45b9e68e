#pragma once

#include <string>
#include <string_view>

namespace fyrne {

class Path;

// The address as logs and metrics may keep it: scheme, host, port and path. The user part of
// the authority ("user:password@") and the query and fragment are left out, since a service
// may hand out addresses that carry a signature, a token or a password there. An address
// without "//" has no authority: only its query and fragment go.
std::string redactedUrl(std::string_view url);

// A path as logs and error texts name it: an address (Path::isAddress) as redactedUrl keeps it,
// any other path as its text, a "?" of a file name included; "INVALID" for an invalid path.
std::string redactedPath(const Path& path);

}  // namespace fyrne
