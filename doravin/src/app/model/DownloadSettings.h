#pragma once

#include "app/model/ProductFolderStructure.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The user's download preferences, a component of the data root saved with the user data.
struct DownloadSettings {
  // Where products are installed; empty: the system's default content folder.
  fyrne::Path defaultContentPath;
  // Where packages are downloaded before extraction; empty: the system's temporary folder.
  fyrne::Path defaultTempPath;
  ProductFolderStructure defaultFolderStructure = ProductFolderStructure::kProduct;
  // The user confirms or changes the location before every download.
  bool alwaysAskForLocation = true;
  // Always within 1 to 4: the field keeps it there whenever it is set or the record is stored.
  int maxConcurrentDownloads = 1;
};

// Registers "DownloadSettings".
void registerDownloadSettings(fyrne::TypeDb& db);

}  // namespace qeth::app::model
