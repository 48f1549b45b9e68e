#pragma once

#include <string>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// The authorisation URL with which the user signs in through the partner of the action's entity.
struct GetPartnerLoginUrl {
  fyrne::Result<std::string> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
