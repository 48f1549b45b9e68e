#pragma once

#include <optional>
#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// Asks the sign-in server for tokens and stores them as the AuthData of the data-root entity: with
// `authCode` it exchanges that code, without one it refreshes with the stored refresh token.
struct ApiSignIn {
  std::optional<std::string> authCode;  // the code of an accepted sign-in redirect; absent asks for a refresh
  std::optional<std::string> authAlias;  // the partner alias through which the user signed in
  std::optional<std::string> authRedirectUrl;  // the partner redirect address the authorisation URL used

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
