#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Signs in and syncs the catalog; the application controller's hook does the work.
struct LoginAndSync {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
