#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Syncs the catalogs of the connected partner stores.
struct DoSyncPartnerCatalog {
  bool forceUpdate = false;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<DoSyncPartnerCatalog>& t);
};

}  // namespace qeth::app::actions
