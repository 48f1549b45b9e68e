#pragma once

#include <string>

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The web address of the privacy policy, fixed when the application is built.
struct GetPrivacyPolicyUrl {
  std::string operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
