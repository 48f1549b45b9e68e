#pragma once

#include <optional>
#include <string>

namespace qeth::cloud::model {

// One downloadable archive of a product variant version, as the cloud API lists it. Indexed by `id`
// wherever it is held as a component.
struct Package {
  long long id = 0;
  long long size = 0;                             // bytes of the archive
  std::optional<long long> extractedSize;         // bytes once extracted; absent: as `size`
  std::optional<int> fileMaxPathLength;           // longest file path inside the archive
  std::optional<int> fileDirectoryMaxPathLength;  // longest folder path inside the archive

  // The name the downloaded archive gets on disk: "{id}_{size}_{extractedSize or size}.zip".
  std::string archiveFileName() const;
};

}  // namespace qeth::cloud::model
