/*
 * Describes a downloadable version of a variant to the type database. Of its three ids only the
 * version's own is bound as an index; the variant and product ids are plain fields.
 */
#include "app/model/ProductVariantVersion.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductVariantVersion(fyrne::TypeDb& db) {
  db.registerModel<ProductVariantVersion>("ProductVariantVersion", [](fyrne::TypeBuilder<ProductVariantVersion>& t) {
    t.bindField<&ProductVariantVersion::versionId>("versionId", fyrne::FieldOptions::kIndex);
    t.bindField<&ProductVariantVersion::variantId>("variantId");
    t.bindField<&ProductVariantVersion::productId>("productId");
    t.bindField<&ProductVariantVersion::versionStr>("versionStr");
    t.bindField<&ProductVariantVersion::totalDownloadSize>("totalDownloadSize");
    t.bindField<&ProductVariantVersion::totalExtractedSize>("totalExtractedSize");
    // This count and the next are optional, so an absent count stays distinct from a count of
    // zero.
    t.bindField<&ProductVariantVersion::totalFiles>("totalFiles");
    t.bindField<&ProductVariantVersion::totalAssets>("totalAssets");
    t.bindField<&ProductVariantVersion::releaseDate>("releaseDate");
  });
}

}  // namespace qeth::app::model
