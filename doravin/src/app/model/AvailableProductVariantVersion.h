#pragma once

#include "app/model/ProductVariantVersion.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// A version the account may download for a variant; a component of the product's entity while
// the catalog offers it, found there by `variantId`.
struct AvailableProductVariantVersion {
  long long variantId = 0;
  // The partner the available version comes with.
  long long partnerId = 0;
  ProductVariantVersion version;
};

// Registers the record as "AvailableVariantVersion", keyed by `variantId`.
void registerAvailableProductVariantVersion(fyrne::TypeDb& db);

}  // namespace qeth::app::model
