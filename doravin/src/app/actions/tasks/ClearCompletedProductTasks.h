#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Removes the finished tasks from the list; the task controller's hook does the work.
struct ClearCompletedProductTasks {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
