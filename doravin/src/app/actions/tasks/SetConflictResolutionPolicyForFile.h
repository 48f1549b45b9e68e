#pragma once

#include <string>

#include "app/model/ExistingFilesPolicy.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Records the user's decision for one file that is in the way of the extraction of the task
// of the context's entity.
struct SetConflictResolutionPolicyForFile {
  std::string filePath;
  ExistingFilesPolicy policy = ExistingFilesPolicy::kStop;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<SetConflictResolutionPolicyForFile>& t);
};

}  // namespace qeth::app::actions
