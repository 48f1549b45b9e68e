#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Signs out; the application controller's hook does the work.
struct Logout {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
