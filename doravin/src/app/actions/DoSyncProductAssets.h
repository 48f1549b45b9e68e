#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Syncs the audio assets of a product version; yields the number of assets.
struct DoSyncProductAssets {
  long long productVariantVersionId = 0;
  bool forceUpdate = false;

  fyrne::Result<int> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<DoSyncProductAssets>& t);
};

}  // namespace qeth::app::actions
