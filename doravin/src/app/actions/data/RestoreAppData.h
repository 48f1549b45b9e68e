#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Imports earlier settings and products once; the application controller's hook does the work.
struct RestoreAppData {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
