#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Pauses every task; the task controller's hook does the work.
struct PauseAllProductTasks {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
