#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Signs in with the stored session and syncs; the application controller's hook does the work.
struct SwitchToOnlineMode {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
