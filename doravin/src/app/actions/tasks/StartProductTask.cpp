#include "app/actions/tasks/StartProductTask.h"

#include "app/actions/Util.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> StartProductTask::operator()(fyrne::ActionContext& context) const {
  return checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kProductTask);
}

}  // namespace qeth::app::actions
