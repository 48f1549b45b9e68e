/*
 * Drops the record of a local product in stages: two gates, deletion of the protocol files, then
 * removal from the storage. A product that still has an available version is only stripped of its
 * local parts; otherwise its whole entity is destroyed. Once the gates are passed the results of
 * the steps are ignored, so the action reports success.
 */
#include "app/actions/tasks/ForgetLocalProductVariant.h"

#include "app/actions/Util.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/tasks/DestroyProductTask.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> ForgetLocalProductVariant::operator()(fyrne::ActionContext& context) const {
  for (const ActionRequirement requirement : {ActionRequirement::kLocalProduct, ActionRequirement::kNoActiveTask}) {
    // Both requirements must hold, and a refusal comes back before this method has removed
    // anything.
    if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, requirement); !gate) {
      return gate.error();
    }
  }
  const fyrne::EntityId entity = context.entityId();
  // Only the protocol files go; the installed files stay where they are.
  PerformProductTaskCleanupStep deleteProtocols;
  // The cleanup runs while the entity still carries its local product and task data, which the
  // code below takes away.
  deleteProtocols.deleteProtocols = true;
  (void)context.run(deleteProtocols, entity);

  fyrne::Storage& storage = *context.storage();
  if (storage.has(entity, fyrne::typeInfo<model::AvailableProductVariantVersion>().id)) {
    // Still in the catalog: the entity stays as an available product.
    (void)storage.remove(entity, fyrne::typeInfo<model::LocalProductVariant>().id);
    // The tags are updated last, after the local product and the task components have been
    // removed.
    context.run(DestroyProductTask{}, entity);
    (void)context.run(UpdateLocalProductTags{}, entity);
  } else {
    (void)storage.destroy(entity);
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
