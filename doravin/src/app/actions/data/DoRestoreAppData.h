#pragma once

#include "app/model/RestoreAppDataResult.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Imports earlier settings and products and says what it found and imported.
struct DoRestoreAppData {
  fyrne::Result<model::RestoreAppDataResult> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
