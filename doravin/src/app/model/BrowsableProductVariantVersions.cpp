/*
 * Registers the list of browsable versions under the name "BrowsableVariantVersions", which leaves
 * out the "Product" of the C++ type. `variantId` is its index field.
 */
#include "app/model/BrowsableProductVariantVersions.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerBrowsableProductVariantVersions(fyrne::TypeDb& db) {
  db.registerModel<BrowsableProductVariantVersions>(
      "BrowsableVariantVersions", [](fyrne::TypeBuilder<BrowsableProductVariantVersions>& t) {
        t.bindField<&BrowsableProductVariantVersions::variantId>("variantId", fyrne::FieldOptions::kIndex);
        t.bindField<&BrowsableProductVariantVersions::versionIds>("versionIds");
      });
}

}  // namespace qeth::app::model
