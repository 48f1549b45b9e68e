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

// Prepares and creates product tasks for the selected products.
struct CreateProductTasksForSelection {
  ProductTaskKind taskKind = ProductTaskKind::kUnknown;
  std::optional<fyrne::Path> customContentPath;
  std::optional<ProductFolderStructure> folderStructure;
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  bool removePreviousVersionFiles = true;
  bool ignoreInsufficientSpace = false;
  bool ignoreDestinationNotEmpty = false;
  bool ignoreDifferentBundlePath = false;
  bool ignoreDifferentUpdatePath = false;
  bool allowDefaults = false;
  bool doCreateTasks = false;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<CreateProductTasksForSelection>& t);
};

}  // namespace qeth::app::actions
