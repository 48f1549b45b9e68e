/*
 * Registers the install plan of a product task, from the packages and their sizes to the folders
 * and the two saved variant records.
 */
#include "app/model/ProductInstallData.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductInstallData(fyrne::TypeDb& db) {
  db.registerModel<ProductInstallData>("ProductInstallData", [](fyrne::TypeBuilder<ProductInstallData>& t) {
    t.bindField<&ProductInstallData::versionId>("versionId");
    t.bindField<&ProductInstallData::versionStr>("versionStr");
    t.bindField<&ProductInstallData::packages>("packages");
    t.bindField<&ProductInstallData::archiveRootPath>("archiveRootPath");
    t.bindField<&ProductInstallData::largestDownloadSize>("largestDownloadSize");
    t.bindField<&ProductInstallData::totalDownloadSize>("totalDownloadSize");
    t.bindField<&ProductInstallData::totalExtractedSize>("totalExtractedSize");
    t.bindField<&ProductInstallData::tempPath>("tempPath");
    t.bindField<&ProductInstallData::installPath>("installPath");
    t.bindField<&ProductInstallData::maxPathLength>("maxPathLength");
    // Both records are optional and independent: the previous one describes what an update
    // replaces, the pending one what a rolled-back task was installing. Swapping them would bring
    // back the wrong version's record.
    t.bindField<&ProductInstallData::previousLocalProductVariant>("previousLocalProductVariant");
    t.bindField<&ProductInstallData::pendingLocalProductVariant>("pendingLocalProductVariant");
  });
}

}  // namespace qeth::app::model
