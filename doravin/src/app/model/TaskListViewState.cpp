/*
 * Describes the task list's view state to the type database. The layout enum is registered first,
 * inside the model's callback, and then the one field that holds it is bound.
 */
#include "app/model/TaskListViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerTaskListViewState(fyrne::TypeDb& db) {
  db.registerModel<TaskListViewState>("TaskListViewState", [](fyrne::TypeBuilder<TaskListViewState>& t) {
    using enum TaskListLayout;
    t.db().registerEnum<TaskListLayout>("TaskListLayout", {{kCompact, "kCompact"}, {kDetailed, "kDetailed"}},
                                        [](fyrne::TypeBuilder<TaskListLayout>& e) {
                                          // The labels drop the "k" prefix that the value names
                                          // keep.
                                          e.valueLabel(kCompact, "Compact");
                                          e.valueLabel(kDetailed, "Detailed");
                                        });
    t.bindField<&TaskListViewState::layout>("layout");
  });
}

}  // namespace qeth::app::model
