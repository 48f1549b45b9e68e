/*
 * Registers the downloadable version record under a name shorter than its C++ type. Lookups by
 * text must use "AvailableVariantVersion".
 */
#include "app/model/AvailableProductVariantVersion.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAvailableProductVariantVersion(fyrne::TypeDb& db) {
  db.registerModel<AvailableProductVariantVersion>(
      "AvailableVariantVersion", [](fyrne::TypeBuilder<AvailableProductVariantVersion>& t) {
        // The index field tells apart several such records on one product entity.
        t.bindField<&AvailableProductVariantVersion::variantId>("variantId", fyrne::FieldOptions::kIndex);
        t.bindField<&AvailableProductVariantVersion::partnerId>("partnerId");
        t.bindField<&AvailableProductVariantVersion::version>("version");
      });
}

}  // namespace qeth::app::model
