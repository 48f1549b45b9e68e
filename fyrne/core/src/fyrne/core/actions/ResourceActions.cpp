#include "fyrne/core/actions/ResourceActions.h"

#include "fyrne/ActionContext.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/ResourceTag.h"

namespace fyrne::core::actions {
namespace {

// The body both actions share: waits for the lock of the entity's ResourceTag and records it
// in the run, whose finalizer releases it. Without a tag the run takes no lock at all.
Result<Nothing> lockResource(ActionContext& context, detail::HeldResourceLock& held) {
  Storage* storage = context.storage();
  const EntityId entity = context.entityId();
  if (storage == nullptr || entity == EntityId{0}) {
    return "Resource tag is missing";
  }
  Result<ComponentData<detail::ResourceTag>> tag = storage->get<detail::ResourceTag>(entity);
  if (!tag || tag->value() == nullptr || (*tag)->lock == nullptr) {
    return "Resource tag is missing";
  }
  held.take((*tag)->lock);
  return Nothing{};
}

}  // namespace

Result<Nothing> LoadResourceData::operator()(ActionContext& context) const { return lockResource(context, heldLock); }

Result<Nothing> SaveResourceData::operator()(ActionContext& context) const { return lockResource(context, heldLock); }

}  // namespace fyrne::core::actions
