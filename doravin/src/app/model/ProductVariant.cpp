/*
 * Builds the display name of a product variant and describes the variant to the type database. The
 * stored members are bound as plain fields, while the display name is bound as a derived one that
 * rests on the product and variant names.
 */
#include "app/model/ProductVariant.h"

#include <fmt/format.h>

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

std::string ProductVariant::combinedName() const {
  // Tests whether a name is present: "Castle" with "Night" gives "Castle - Night", and "Castle"
  // without a variant name stays "Castle".
  if (variantName) {
    return fmt::format("{} - {}", productName, *variantName);
  }
  return productName;
}

void registerProductVariant(fyrne::TypeDb& db) {
  db.registerModel<ProductVariant>("ProductVariant", [](fyrne::TypeBuilder<ProductVariant>& t) {
    // The only field here bound with the index option.
    t.bindField<&ProductVariant::variantId>("variantId", fyrne::FieldOptions::kIndex);
    t.bindField<&ProductVariant::productId>("productId");
    t.bindField<&ProductVariant::productName>("productName");
    t.bindField<&ProductVariant::variantName>("variantName");
    t.bindField<&ProductVariant::isBundlePart>("isBundlePart");
    t.bindField<&ProductVariant::brandName>("brandName");
    t.bindField<&ProductVariant::thumbnailUrl>("thumbnailUrl");
    t.bindField<&ProductVariant::latestVersion>("latestVersion");
    t.bindField<&ProductVariant::latestVersionId>("latestVersionId");
    t.bindField<&ProductVariant::totalFileCount>("totalFileCount");
    t.bindField<&ProductVariant::totalAssetCount>("totalAssetCount");
    t.bindField<&ProductVariant::totalExtractedSize>("totalExtractedSize");
    t.bindField<&ProductVariant::earliestReleaseDate>("earliestReleaseDate");
    t.bindField<&ProductVariant::latestReleaseDate>("latestReleaseDate");
    // Binds a member function instead of a data member, so there is no stored copy to keep in step
    // with the two names.
    t.bindDerivedField<&ProductVariant::combinedName>("combinedName");
  });
}

}  // namespace qeth::app::model
