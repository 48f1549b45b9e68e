#pragma once

#include <optional>
#include <string>

#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"

#include "cloud/model/QvProductDetails.h"
#include "cloud/model/QvProductVariantVersion.h"

namespace qeth::cloud::model {

// One product variant of the catalog, registered as "QvProductVariant". Indexed by `id`
// wherever it is held as a component.
struct QvProductVariantDetails {
  long long id = 0;
  std::optional<std::string> name;
  std::optional<std::string> purchaseUrl;
  std::optional<fyrne::Dictionary<std::string>> thumbnails;  // picture addresses by size key
  QvProductDetails productDetails;
  fyrne::Array<long long> productGroupIds;
  fyrne::Array<QvProductVariantVersion> productVariantVersions;  // newest first
};

}  // namespace qeth::cloud::model
