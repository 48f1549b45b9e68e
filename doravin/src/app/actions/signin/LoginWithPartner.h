#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Signs in through a partner store; the application controller's hook does the work.
struct LoginWithPartner {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
