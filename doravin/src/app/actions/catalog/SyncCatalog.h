#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Syncs the user and partner catalogs; the application controller's hook does the work.
struct SyncCatalog {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
