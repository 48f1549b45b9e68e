#pragma once

#include "app/actions/ProductTaskCleanupProgress.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Removes the temporary and superseded data of the task of the context's entity; yields
// whether everything was removed.
struct PerformProductTaskCleanupStep {
  bool deletePreviousVersionData = false;
  bool deleteIncompleteData = false;
  bool deleteTemporaryData = false;
  bool deleteProtocols = false;

  fyrne::Result<bool> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskCleanupStep>& t);
};

}  // namespace qeth::app::actions
