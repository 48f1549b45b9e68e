#pragma once

#include <optional>

#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ExistingFilesPolicy.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductTask.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Plans the download or update of the context's product and, with `doCreateTask`, creates its
// task; without it the run is a check that stores the plan. Issues come back as a
// ProductTaskError payload.
struct CreateProductTask {
  ProductTaskKind taskKind = ProductTaskKind::kUnknown;
  std::optional<fyrne::Path> customContentPath;
  std::optional<ProductFolderStructure> folderStructure;
  ExistingFilesPolicy existingFilesPolicy = ExistingFilesPolicy::kStop;
  std::optional<model::AvailableProductVariantVersion> version;
  bool removePreviousVersionFiles = true;
  bool ignoreInsufficientSpace = false;
  bool ignoreDestinationNotEmpty = false;
  // Not a bound field: scripts cannot set it.
  bool ignoreMissingExtractionProtocols = false;
  bool ignoreDifferentBundlePath = false;
  bool allowDefaults = false;
  bool doCreateTask = false;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<CreateProductTask>& t);
};

}  // namespace qeth::app::actions
