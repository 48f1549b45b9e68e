#pragma once

#include <functional>

#include "app/actions/tasks/ProductTaskCleanupProgress.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Settles what the task of the context's entity leaves behind: its archives, the files of an
// unfinished installation or of the version it superseded, and protocol files, as the flags
// ask. Yields whether the local product is complete (false without one); never fails. Nothing
// is removed or moved through an install folder, or a folder in it, that is a symbolic link.
struct PerformProductTaskCleanupStep {
  bool deletePreviousVersionData = false;
  bool deleteIncompleteData = false;
  bool deleteTemporaryData = false;
  bool deleteProtocols = false;
  // Not a registered field. The rollback of a failed task that stays: the files of the
  // unfinished installation are rolled back as `deleteIncompleteData` asks, while the local
  // product's record is left to the caller. Yields whether everything the installation replaced
  // is back in place (false for a complete local product, which it leaves alone).
  bool rollBackOnly = false;

  fyrne::Result<bool> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskCleanupStep>& t);
};

// The points between the phases of a clean-up of a version's files, in their order: the
// protocols read, the replaced files given back, the files removed, the folders removed, the
// protocols removed, the replaced files' folder removed (the local product's record follows).
enum class CleanupStepBoundary { kGathered, kGivenBack, kFilesRemoved, kFoldersRemoved, kProtocolsRemoved, kRecordsRemoved };

// Test hook: called on the step's thread at each boundary it reaches, before it checks whether
// it was canceled, until it is cleared. Set it while no step runs.
void setCleanupStepBoundaryHookForTesting(std::function<void(CleanupStepBoundary)> hook);
void clearCleanupStepBoundaryHookForTesting() noexcept;

}  // namespace qeth::app::actions
