#pragma once

namespace fyrne::net {

// The default most bytes of an answer's body a request holds in memory: generous for any page
// of a cloud API, a picture or peak data, and small enough that a hostile or broken server
// cannot exhaust the process's memory.
inline constexpr long long kDefaultMaxBodyBytes = 64LL * 1024 * 1024;

}  // namespace fyrne::net
