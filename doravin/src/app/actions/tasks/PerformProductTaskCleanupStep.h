#pragma once

#include "app/actions/tasks/ProductTaskCleanupProgress.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Settles what the task of the context's entity leaves behind: its archives, the files of an
// unfinished installation or of the version it superseded, and protocol files, as the flags
// ask. Yields whether the local product is complete (false without one); never fails.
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
