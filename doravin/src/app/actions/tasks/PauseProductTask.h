#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Pauses the product task of the context's entity: passes the precondition gate, then the task
// controller's hook pauses the task.
struct PauseProductTask {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
