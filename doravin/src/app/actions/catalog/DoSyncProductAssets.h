#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Syncs the audio assets of a product version; yields the number of assets. Each asset becomes
// a child of the action's entity (the data root), keyed by its asset id; assets of an earlier
// sync that the version does not list are destroyed, and the asset list's columns are rebuilt.
// While it imports, the assets written so far are handed over with each progress report, so a
// canceled sync leaves them in place.
struct DoSyncProductAssets {
  long long productVariantVersionId = 0;
  bool forceUpdate = false;

  fyrne::Result<int> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<DoSyncProductAssets>& t);
};

}  // namespace qeth::app::actions
