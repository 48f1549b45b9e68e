/*
 * Returns success without looking at the context, whether or not a task exists.
 */
#include "app/actions/tasks/CancelProductTask.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> CancelProductTask::operator()(fyrne::ActionContext&) const {
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
