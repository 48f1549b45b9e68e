#include "app/actions/tasks/PauseProductTask.h"

#include "app/actions/Util.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> PauseProductTask::operator()(fyrne::ActionContext& context) const {
  return checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kProductTask);
}

}  // namespace qeth::app::actions
