#pragma once

#include <string>

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Why the temporary folder that downloads would use (the configured one, else the default)
// cannot hold their archives, in plain words for the user; empty when it can.
struct GetTempPathProblem {
  std::string operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
