#pragma once

#include "app/model/ExistingFilesPolicy.h"
#include "fyrne/Dictionary.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The user's decisions for single files that an extraction found in its way; a component of the
// task's entity, consulted before the task-wide policy.
struct FileConflictResolutionData {
  // By the destination path's text, sorted by its bytes.
  fyrne::Dictionary<ExistingFilesPolicy> perFilePolicy;
};

// Registers "FileConflictResolutionData".
void registerFileConflictResolutionData(fyrne::TypeDb& db);

}  // namespace qeth::app::model
