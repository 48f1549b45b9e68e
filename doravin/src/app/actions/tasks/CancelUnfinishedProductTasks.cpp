/*
 * Binds the action's one field by name; when nobody sets it, it stays false.
 */
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

void CancelUnfinishedProductTasks::bindFields(fyrne::TypeBuilder<CancelUnfinishedProductTasks>& t) {
  t.bindField<&CancelUnfinishedProductTasks::downloadTasksOnly>("downloadTasksOnly");
}

}  // namespace qeth::app::actions
