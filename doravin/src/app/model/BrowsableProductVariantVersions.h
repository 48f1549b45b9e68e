#pragma once

#include "fyrne/Array.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The versions of a partner catalog's variant whose audio assets can be browsed; a component
// of the variant's entity, found there by `variantId`, saved with the partner data.
struct BrowsableProductVariantVersions {
  long long variantId = 0;
  // Ids of the versions that have assets, in catalog order.
  fyrne::Array<long long> versionIds;
};

// Registers the record as "BrowsableVariantVersions", keyed by `variantId`.
void registerBrowsableProductVariantVersions(fyrne::TypeDb& db);

}  // namespace qeth::app::model
