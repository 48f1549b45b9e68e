#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Resumes every paused task; the task controller's hook does the work.
struct ResumeAllProductTasks {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
