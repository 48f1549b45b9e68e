#pragma once

#include <optional>
#include <string>

#include "fyrne/Path.h"

#include "cloud/model/QvPackageFileType.h"

namespace qeth::cloud::model {

// One entry of a package's file list. `path` is kept as the server sent it: an unusable text gives
// an invalid path, which whoever joins it to a folder must refuse.
struct QvPackageFile {
  fyrne::Path path;
  QvPackageFileType type = QvPackageFileType::kFile;
  std::optional<long long> size;  // bytes; files only
  std::optional<std::string> checksum;
};

}  // namespace qeth::cloud::model
