#pragma once

#include <optional>

#include "app/model/ExistingFilesPolicy.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductTask.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Evaluates every selected product of the data root (the action's entity) for a download or an
// update, one product task factory each, in the order of their entity ids; assigns each one a
// ProductTaskPreparationResult and checks the free space the whole selection needs. Only when no
// product reports an issue and the space suffices, and with `doCreateTasks`, it creates all the
// tasks. Issues come back as a ProductTaskError payload holding each issue once and the combined
// space figures. Reports ProductTaskCreationProgress at most every 0.25 seconds.
struct CreateProductTasksForSelection {
  ProductTaskKind taskKind = ProductTaskKind::kUnknown;
  std::optional<fyrne::Path> customContentPath;
  std::optional<ProductFolderStructure> folderStructure;
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  bool removePreviousVersionFiles = true;
  bool ignoreInsufficientSpace = false;
  bool ignoreDestinationNotEmpty = false;
  bool ignoreDifferentBundlePath = false;
  // Carried with the value; it has no effect.
  bool ignoreDifferentUpdatePath = false;
  bool allowDefaults = false;
  bool doCreateTasks = false;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<CreateProductTasksForSelection>& t);
};

}  // namespace qeth::app::actions
