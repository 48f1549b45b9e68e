#pragma once

#include "fyrne/Array.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The product groups of a partner's catalog that contain a variant; a component of the
// variant's entity, found there by `variantId`, saved with the partner data.
struct ProductGroupAssociation {
  long long variantId = 0;
  // Group ids in the order the cloud lists them.
  fyrne::Array<long long> groups;
};

// Registers "ProductGroupAssociation", keyed by `variantId`.
void registerProductGroupAssociation(fyrne::TypeDb& db);

}  // namespace qeth::app::model
