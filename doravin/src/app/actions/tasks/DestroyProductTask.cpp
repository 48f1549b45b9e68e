/*
 * Strips an entity of the components that make up its product task, one type at a time, and leaves
 * the entity itself in place. An entity that is no longer in a living storage is passed over
 * silently. The removal results are ignored, so a type that could not be removed does not keep the
 * rest from being tried.
 */
#include "app/actions/tasks/DestroyProductTask.h"

#include "app/model/FileConflictResolutionData.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

void DestroyProductTask::operator()(fyrne::ActionContext& context) const {
  const fyrne::EntityHandle entity = context.entity();
  if (!entity.isStorageAlive() || !entity.storage()->contains(entity.entity())) {
    return;
  }
  using namespace model;
  // One storage operation each; the storage may go meanwhile. The local product stays.
  for (const fyrne::TypeId type :
       {fyrne::typeInfo<ProductTask>().id, fyrne::typeInfo<ProductTaskSuspendedTag>().id,
        fyrne::typeInfo<ProductTaskCompletedTag>().id, fyrne::typeInfo<ProductTaskCleanupTag>().id,
        fyrne::typeInfo<ProductTaskError>().id, fyrne::typeInfo<ProductInstallData>().id,
        fyrne::typeInfo<FileConflictResolutionData>().id}) {
    // The check at the top does not cover later passes: if the storage goes after the third
    // removal, the remaining four types are skipped.
    if (!entity.isStorageAlive()) {
      return;
    }
    (void)entity.storage()->remove(entity.entity(), type);
  }
}

}  // namespace qeth::app::actions
