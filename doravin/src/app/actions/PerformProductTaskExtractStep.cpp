/*
 * Makes the extract step and its progress record known to the type database, and returns the
 * detail::unavailable result from each run. The archive, the paths and the policy fields are not
 * read.
 */
#include "app/actions/PerformProductTaskExtractStep.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<PackageExtractProgress> PerformProductTaskExtractStep::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("PerformProductTaskExtractStep");
}

void PerformProductTaskExtractStep::bindFields(fyrne::TypeBuilder<PerformProductTaskExtractStep>& t) {
  // Transient, like the records of the download and cleanup steps. The record has no bindFields of
  // its own, so its registration hangs on this step being registered.
  t.db().registerModel<PackageExtractProgress>(
      "PackageExtractProgress", fyrne::TypeOptions::kTransient, [](fyrne::TypeBuilder<PackageExtractProgress>& p) {
        // Each member of PackageExtractProgress is listed here; one added to the struct stays
        // unknown to the type database until it is bound too.
        p.bindField<&PackageExtractProgress::processedSize>("processedSize");
        p.bindField<&PackageExtractProgress::listedItemCount>("listedItemCount");
        p.bindField<&PackageExtractProgress::excludedItemCount>("excludedItemCount");
        p.bindField<&PackageExtractProgress::processedDirCount>("processedDirCount");
        p.bindField<&PackageExtractProgress::processedFileCount>("processedFileCount");
        p.bindField<&PackageExtractProgress::extractedFileCount>("extractedFileCount");
        p.bindField<&PackageExtractProgress::skippedFileCount>("skippedFileCount");
        p.bindField<&PackageExtractProgress::currentItemPath>("currentItemPath");
      });
  t.bindField<&PerformProductTaskExtractStep::expectedArchiveSize>("expectedArchiveSize");
  t.bindField<&PerformProductTaskExtractStep::archivePath>("archivePath");
  t.bindField<&PerformProductTaskExtractStep::archiveRootPath>("archiveRootPath");
  t.bindField<&PerformProductTaskExtractStep::destinationPath>("destinationPath");
  // Unless a caller sets it, this holds kStop, and the flags bound after it are false.
  t.bindField<&PerformProductTaskExtractStep::existingFilesPolicy>("existingFilesPolicy");
  t.bindField<&PerformProductTaskExtractStep::skipExistingIfSizeMatches>("skipExistingIfSizeMatches");
  t.bindField<&PerformProductTaskExtractStep::overwriteExistingIfEmpty>("overwriteExistingIfEmpty");
  t.bindField<&PerformProductTaskExtractStep::skipUndesiredItems>("skipUndesiredItems");
  t.bindField<&PerformProductTaskExtractStep::dryRun>("dryRun");
}

}  // namespace qeth::app::actions
