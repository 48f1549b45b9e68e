/*
 * Makes the download step and its progress record known to the type database, and returns the
 * detail::unavailable result from each run without reading the package id, path or size.
 */
#include "app/actions/PerformProductTaskDownloadStep.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<PackageDownloadProgress> PerformProductTaskDownloadStep::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("PerformProductTaskDownloadStep");
}

void PerformProductTaskDownloadStep::bindFields(fyrne::TypeBuilder<PerformProductTaskDownloadStep>& t) {
  // The progress record is hidden: it is reported while the step runs, never saved.
  t.db().registerModel<PackageDownloadProgress>(
      "PackageDownloadProgress", fyrne::TypeOptions::kTransient, [](fyrne::TypeBuilder<PackageDownloadProgress>& p) {
        // PackageDownloadProgress has no bindFields of its own, so a field added to it has to be
        // bound in this lambda as well.
        p.bindField<&PackageDownloadProgress::totalSize>("totalSize");
        p.bindField<&PackageDownloadProgress::downloadedSize>("downloadedSize");
        p.bindField<&PackageDownloadProgress::totalBps>("totalBps");
        p.bindField<&PackageDownloadProgress::momentaryBps>("momentaryBps");
        p.bindField<&PackageDownloadProgress::retryCount>("retryCount");
      });
  // These belong to the step itself and use the outer builder t; p exists only inside the lambda
  // above.
  t.bindField<&PerformProductTaskDownloadStep::packageId>("packageId");
  t.bindField<&PerformProductTaskDownloadStep::destinationPath>("destinationPath");
  t.bindField<&PerformProductTaskDownloadStep::expectedSize>("expectedSize");
}

}  // namespace qeth::app::actions
