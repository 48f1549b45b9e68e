#include "app/actions/DestroyProductTask.h"

namespace qeth::app::actions {

void DestroyProductTask::operator()(fyrne::ActionContext&) const {}

}  // namespace qeth::app::actions
