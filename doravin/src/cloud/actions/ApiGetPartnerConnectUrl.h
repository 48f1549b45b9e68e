#pragma once

#include <string>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// The authorisation URL that links the account of the action's partner to the signed-in account.
struct ApiGetPartnerConnectUrl {
  fyrne::Result<std::string> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
