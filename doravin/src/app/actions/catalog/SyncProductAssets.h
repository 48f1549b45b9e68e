#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Syncs the audio assets of a product version; the application controller's hook does the work.
struct SyncProductAssets {
  long long productVariantVersionId = 0;

  void operator()(fyrne::ActionContext&) const {}

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<SyncProductAssets>& t);
};

}  // namespace qeth::app::actions
