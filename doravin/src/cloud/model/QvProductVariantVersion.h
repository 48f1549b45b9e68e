#pragma once

#include <optional>
#include <string>

#include "fyrne/TimePoint.h"

namespace qeth::cloud::model {

// One downloadable version of a product variant. Indexed by `id` wherever it is held as a
// component.
struct QvProductVariantVersion {
  long long id = 0;
  std::string version;
  fyrne::TimePoint releaseDateUnix;
  long long totalSize = 0;  // bytes to download
  int totalFiles = 0;
  std::optional<int> totalAssets;
  long long totalExtractedSize = 0;  // bytes on disk once extracted
  bool hasAccess = false;            // the account may download this version
};

}  // namespace qeth::cloud::model
