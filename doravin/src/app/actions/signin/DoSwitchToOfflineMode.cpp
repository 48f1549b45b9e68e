/*
 * Removes the available versions from the children of the context's entity, then runs
 * UpdateLocalProductTags for each local product there. The removal comes first, so the tag updates
 * already run without those versions.
 */
#include "app/actions/signin/DoSwitchToOfflineMode.h"

#include "app/actions/Util.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSwitchToOfflineMode::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  const fyrne::EntityHandle root = context.entity();
  // A storage that is already gone counts as success.
  if (!root.isStorageAlive()) {
    return fyrne::Nothing{};
  }
  fyrne::Storage& storage = *root.storage();
  (void)storage.removeFromChildren(root.entity(), fyrne::typeInfo<model::AvailableProductVariantVersion>().id);
  // The result of each update is dropped, so one failing product neither stops the others nor
  // fails the action.
  for (const fyrne::EntityHandle& product : storage.view<model::LocalProductVariant>(root.entity())) {
    (void)context.run(UpdateLocalProductTags{}, product.entity());
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
