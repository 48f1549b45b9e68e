/*
 * Makes the version id and the force flag known by name, and returns the detail::unavailable
 * result in place of an asset count.
 */
#include "app/actions/DoSyncProductAssets.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<int> DoSyncProductAssets::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSyncProductAssets");
}

void DoSyncProductAssets::bindFields(fyrne::TypeBuilder<DoSyncProductAssets>& t) {
  t.bindField<&DoSyncProductAssets::productVariantVersionId>("productVariantVersionId");
  t.bindField<&DoSyncProductAssets::forceUpdate>("forceUpdate");
}

}  // namespace qeth::app::actions
