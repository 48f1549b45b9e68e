#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Cancels the tasks that have not finished; the task controller's hook does the work.
struct CancelUnfinishedProductTasks {
  bool downloadTasksOnly = false;

  void operator()(fyrne::ActionContext&) const {}

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<CancelUnfinishedProductTasks>& t);
};

}  // namespace qeth::app::actions
