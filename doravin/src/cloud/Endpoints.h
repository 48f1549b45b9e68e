#pragma once

#include <spdlog/fwd.h>

#include <string>
#include <string_view>

namespace qeth::cloud {

// The compiled-in origins of the cloud API and the sign-in server. The names lie under a
// reserved domain: no real service answers them.
inline constexpr std::string_view kDefaultCloudApiEndpoint = "https://api.doravin.example";
inline constexpr std::string_view kDefaultSignInEndpoint = "https://signin.doravin.example";

// The environment variables through which tests point the endpoints at loopback servers.
inline constexpr const char* kCloudApiEndpointVariable = "DORAVIN_CLOUD_API_ENDPOINT";
inline constexpr const char* kSignInEndpointVariable = "DORAVIN_SIGNIN_ENDPOINT";

// Whether `text` is an https origin: "https://", a host (a name, an IPv4 address or a bracketed
// IPv6 address) and an optional port, and nothing else (no user, path, query or fragment).
bool isHttpsOrigin(std::string_view text);

// The two origins every cloud and sign-in request is addressed to. Read once when the cloud
// module loads; no setting, stored value or server answer changes them afterwards.
struct Endpoints {
  std::string cloudApi{kDefaultCloudApiEndpoint};
  std::string signIn{kDefaultSignInEndpoint};

  // The defaults, each replaced by its environment variable when that holds an https origin;
  // a value that is not one is ignored with a warning on `logger`.
  static Endpoints fromEnvironment(spdlog::logger& logger);
};

}  // namespace qeth::cloud
