#pragma once

#include <string>

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Why the folder downloads would install below (the configured content folder, else the
// default) cannot take products, in plain words for the user; empty when it can.
struct GetContentPathProblem {
  std::string operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
