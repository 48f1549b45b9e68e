#pragma once

#include <optional>
#include <string>

#include "app/model/LocalProductVariant.h"
#include "cloud/model/Package.h"
#include "fyrne/Array.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The install plan of a product task: the version, its package archives and their sizes, and
// the folders involved; a component of the product's entity while a task exists.
struct ProductInstallData {
  long long versionId = 0;
  std::string versionStr;
  // In the order the cloud listed them, which is the order of download and extraction.
  fyrne::Array<cloud::model::Package> packages;
  // The folder inside the archives whose content goes into the install folder ("/" for the root).
  fyrne::Path archiveRootPath;
  fyrne::ByteSize largestDownloadSize;
  fyrne::ByteSize totalDownloadSize;
  // Extracted sizes, or archive sizes where a package gives none.
  fyrne::ByteSize totalExtractedSize;
  fyrne::Path tempPath;
  fyrne::Path installPath;
  // The longest path inside the archives.
  int maxPathLength = 0;
  // For an update: the installed variant as it was when the task was prepared.
  std::optional<LocalProductVariant> previousLocalProductVariant;
  // While a failed task is rolled back, and after, until it goes on: the record of the version it
  // installs, which the entity holds again once the task goes on (an update's entity holds the
  // installed version's record meanwhile).
  std::optional<LocalProductVariant> pendingLocalProductVariant;
};

// Registers "ProductInstallData".
void registerProductInstallData(fyrne::TypeDb& db);

}  // namespace qeth::app::model
