/*
 * Derives an entity's installed, update-available and folder-missing tags from its stored
 * components. The action resolves the entity from its context and hands over to the free function,
 * which other code can call directly with a storage. Tags are set or removed on every path, so
 * running it again after a change also clears outdated ones.
 */
#include "app/actions/localproducts/UpdateLocalProductTags.h"

#include <optional>
#include <string>

#include "app/actions/detail/ReadComponent.h"
#include "app/actions/localproducts/CheckLocalProductFolders.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "common/Version.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> UpdateLocalProductTags::operator()(fyrne::ActionContext& context) const {
  const fyrne::EntityHandle handle = context.entity();
  const fyrne::EntityId entity = handle.entity();
  // Having no entity, or one that is gone by now, counts as success: there are no tags left to
  // bring up to date.
  if (entity == fyrne::EntityId{0} || !handle.isStorageAlive() || !handle.storage()->contains(entity)) {
    return fyrne::Nothing{};
  }
  updateLocalProductTags(*handle.storage(), entity);
  return fyrne::Nothing{};
}

void updateLocalProductTags(fyrne::Storage& storage, fyrne::EntityId entity) {
  const fyrne::TypeId installedTag = fyrne::typeInfo<model::ProductInstalledTag>().id;
  const fyrne::TypeId updateTag = fyrne::typeInfo<model::ProductUpdateAvailableTag>().id;

  const std::optional<model::LocalProductVariant> local =
      detail::readComponent<model::LocalProductVariant>(storage, entity);
  // Comes before the early return, so that the folder tag is also handled for an entity without a
  // local product, passed as null.
  updateFolderMissingTag(storage, entity, local ? &*local : nullptr);
  if (!local) {
    (void)storage.remove(entity, installedTag);
    (void)storage.remove(entity, updateTag);
    return;
  }
  if (local->isComplete) {
    (void)storage.assignOrUpdate(entity, model::ProductInstalledTag{});
  } else {
    (void)storage.remove(entity, installedTag);
  }

  const std::optional<model::AvailableProductVariantVersion> available =
      detail::readComponent<model::AvailableProductVariantVersion>(storage, entity);
  if (!available) {
    (void)storage.remove(entity, updateTag);
    return;
  }
  // While an update is prepared or runs, the version being replaced is the one installed; once
  // the task completed (its record stays until the user clears it), the new version is.
  std::string localVersion = local->versionStr;
  // Example: 1.1 is being replaced by 1.2 and 1.2 is available. Until the completed tag is set,
  // 1.1 is compared and the update tag stays; afterwards 1.2 is compared, is not lower, and the
  // tag goes.
  if (auto installData = detail::readComponent<model::ProductInstallData>(storage, entity);
      installData && installData->previousLocalProductVariant &&
      !storage.has(entity, fyrne::typeInfo<model::ProductTaskCompletedTag>().id)) {
    localVersion = installData->previousLocalProductVariant->versionStr;
  }
  if (common::isLowerVersion(localVersion, available->version.versionStr)) {
    (void)storage.assignOrUpdate(entity, model::ProductUpdateAvailableTag{});
  } else {
    (void)storage.remove(entity, updateTag);
  }
}

}  // namespace qeth::app::actions
