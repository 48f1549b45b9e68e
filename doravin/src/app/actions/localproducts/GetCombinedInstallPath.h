#pragma once

#include <optional>

#include "app/model/ProductFolderStructure.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The install folder of the context's product below a base folder, by folder structure.
struct GetCombinedInstallPath {
  std::optional<fyrne::Path> basePath;
  ProductFolderStructure folderStructure = ProductFolderStructure::kBrandProduct;

  fyrne::Path operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<GetCombinedInstallPath>& t);
};

}  // namespace qeth::app::actions
