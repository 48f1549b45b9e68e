#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Starts the application after the modules are up; the application controller's hook does the work.
struct Startup {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
