/*
 * Describes the report of the data import to the type database. The type is marked transient,
 * which sets it apart from the other models registered in these sources.
 */
#include "app/model/RestoreAppDataResult.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerRestoreAppDataResult(fyrne::TypeDb& db) {
  db.registerModel<RestoreAppDataResult>(
      "RestoreAppDataResult", fyrne::TypeOptions::kTransient, [](fyrne::TypeBuilder<RestoreAppDataResult>& t) {
        // Found and imported are separate flags for each source, so data that was absent can be
        // told from data that was found but not carried over.
        t.bindField<&RestoreAppDataResult::foundLegacyUserData>("foundLegacyUserData");
        t.bindField<&RestoreAppDataResult::importedLegacyUserData>("importedLegacyUserData");
        t.bindField<&RestoreAppDataResult::foundLegacyProductData>("foundLegacyProductData");
        t.bindField<&RestoreAppDataResult::importedLegacyProductData>("importedLegacyProductData");
        t.bindField<&RestoreAppDataResult::importedLocalProductVariantCount>("importedLocalProductVariantCount");
        t.bindField<&RestoreAppDataResult::skippedLocalProductVariantCount>("skippedLocalProductVariantCount");
        // The two error texts are optional; an absent one means that no reason was recorded.
        t.bindField<&RestoreAppDataResult::legacyUserDataImportError>("legacyUserDataImportError");
        t.bindField<&RestoreAppDataResult::legacyProductDataImportError>("legacyProductDataImportError");
      });
}

}  // namespace qeth::app::model
