#include "app/actions/tasks/SetConflictResolutionPolicyForFile.h"

#include <mutex>

#include "app/model/FileConflictResolutionData.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/Path.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> SetConflictResolutionPolicyForFile::operator()(fyrne::ActionContext& context) const {
  fyrne::Storage* storage = context.storage();
  FYRNE_ASSERT(storage != nullptr);
  const fyrne::EntityId entity = context.entityId();
  // One hold of the (re-entrant) lock over both steps: a task destroyed between them would
  // lose the decision while the action reports success.
  std::lock_guard guard(*storage);
  if (fyrne::Result<fyrne::Nothing> ensured = storage->getOrAssign<model::FileConflictResolutionData>(entity);
      !ensured) {
    return ensured.error();
  }
  // The key is the text as received; the extract step looks decisions up by the destination's
  // path text, which is what the user interface passes on. A path that is not absolute names no
  // destination and records nothing.
  const fyrne::Path path(filePath);
  storage->patch<model::FileConflictResolutionData>(entity, [&](model::FileConflictResolutionData& data) {
    if (path.isAbsolute()) {
      data.perFilePolicy[filePath] = policy;
    }
  });
  return fyrne::Nothing{};
}

void SetConflictResolutionPolicyForFile::bindFields(fyrne::TypeBuilder<SetConflictResolutionPolicyForFile>& t) {
  t.bindField<&SetConflictResolutionPolicyForFile::filePath>("filePath");
  t.bindField<&SetConflictResolutionPolicyForFile::policy>("policy");
}

}  // namespace qeth::app::actions
