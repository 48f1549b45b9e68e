#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Leaves the cloud and works with local data only; the application controller's hook does the work.
struct SwitchToOfflineMode {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
