#pragma once

#include <optional>
#include <string>

#include "fyrne/fwd.h"

namespace qeth::app::model {

// What the import of earlier settings and products found and carried over.
struct RestoreAppDataResult {
  bool foundLegacyUserData = false;
  bool importedLegacyUserData = false;
  bool foundLegacyProductData = false;
  bool importedLegacyProductData = false;
  int importedLocalProductVariantCount = 0;
  // Complete product records passed over because a local product with their variant id existed.
  int skippedLocalProductVariantCount = 0;
  // Why a settings file that was found was not imported.
  std::optional<std::string> legacyUserDataImportError;
  // Why a products cache that was found was not read.
  std::optional<std::string> legacyProductDataImportError;
};

// Registers "RestoreAppDataResult", hidden: it is a report, never saved.
void registerRestoreAppDataResult(fyrne::TypeDb& db);

}  // namespace qeth::app::model
