#pragma once

#include <string>

namespace qeth::cloud::model {

// Where a package archive or a single file is downloaded from, and how large it is.
struct QvDownload {
  std::string url;
  long long size = 0;
  std::string checksum;
};

}  // namespace qeth::cloud::model
