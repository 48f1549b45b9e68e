#pragma once

#include <string>

namespace qeth::cloud::model {

// The tokens of the signed-in user, as the sign-in server's token response carries them. The
// access token is bound internal: it reaches requests but never the user data file, so after
// loading it is empty until the next token request.
struct AuthData {
  std::string access_token;   // sent as "Bearer {}"
  std::string refresh_token;  // sent with the refresh and sign-out requests
};

}  // namespace qeth::cloud::model
