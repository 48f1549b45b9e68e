/*
 * Describes the product task component and its three enums to the type database. The model's
 * callback first registers the enums through the builder's own database, then binds every data
 * member under its C++ name. Nothing here computes a task's state; the code only fixes names,
 * labels and the order of binding, which differs from the order of declaration in the struct.
 */
#include "app/model/ProductTask.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {
namespace {

// Each enumerator gets two texts: its C++ name in the value list and a separate label for display.
void registerProductTaskEnums(fyrne::TypeDb& db) {
  db.registerEnum<ProductTaskKind>(
      "ProductTaskKind",
      {{ProductTaskKind::kUnknown, "kUnknown"}, {ProductTaskKind::kDownload, "kDownload"},
       {ProductTaskKind::kUpdate, "kUpdate"}},
      [](fyrne::TypeBuilder<ProductTaskKind>& e) {
        // An unknown kind is the default of a new ProductTask, so its label is blank instead of
        // naming a kind.
        e.valueLabel(ProductTaskKind::kUnknown, "");
        e.valueLabel(ProductTaskKind::kDownload, "Download");
        e.valueLabel(ProductTaskKind::kUpdate, "Update");
      });
  db.registerEnum<ProductTaskStage>(
      "ProductTaskStage", {{ProductTaskStage::kProcess, "kProcess"}, {ProductTaskStage::kCleanup, "kCleanup"}},
      [](fyrne::TypeBuilder<ProductTaskStage>& e) {
        e.valueLabel(ProductTaskStage::kProcess, "Process");
        e.valueLabel(ProductTaskStage::kCleanup, "Cleanup");
      });
  using enum ProductTaskPhase;
  db.registerEnum<ProductTaskPhase>("ProductTaskPhase",
                                    {{kPending, "kPending"},
                                     {kSuspended, "kSuspended"},
                                     {kActive, "kActive"},
                                     {kError, "kError"},
                                     {kComplete, "kComplete"}},
                                    [](fyrne::TypeBuilder<ProductTaskPhase>& e) {
                                      e.valueLabel(kPending, "Pending");
                                      // The one label here that differs from its enumerator: the
                                      // value name stays "kSuspended" while the label reads
                                      // "Paused".
                                      e.valueLabel(kSuspended, "Paused");
                                      e.valueLabel(kActive, "Active");
                                      e.valueLabel(kError, "Error");
                                      e.valueLabel(kComplete, "Complete");
                                    });
}

}  // namespace

void registerProductTask(fyrne::TypeDb& db) {
  db.registerModel<ProductTask>("ProductTask", [](fyrne::TypeBuilder<ProductTask>& t) {
    // Runs ahead of the bindings so that the enums are registered before the fields `kind`,
    // `stage` and `phase` that use them.
    registerProductTaskEnums(t.db());
    t.bindField<&ProductTask::kind>("kind");
    t.bindField<&ProductTask::stage>("stage");
    t.bindField<&ProductTask::phase>("phase");
    t.bindField<&ProductTask::queueOrder>("queueOrder");
    // The enum of this field is not among the three registered above.
    t.bindField<&ProductTask::existingFilesPolicy>("existingFilesPolicy");
    t.bindField<&ProductTask::removePreviousVersionFiles>("removePreviousVersionFiles");
    t.bindField<&ProductTask::startTime>("startTime");
    t.bindField<&ProductTask::finishTime>("finishTime");
    t.bindField<&ProductTask::tempPath>("tempPath");
    t.bindField<&ProductTask::installPath>("installPath");
    t.bindField<&ProductTask::downloadedPackageCount>("downloadedPackageCount");
    t.bindField<&ProductTask::extractedPackageCount>("extractedPackageCount");
    t.bindField<&ProductTask::removedFileCount>("removedFileCount");
    // With two packages of 100 MB done and 30 MB of a third received, the finished size is 200 MB
    // and the running size 230 MB.
    t.bindField<&ProductTask::finishedDownloadedSize>("finishedDownloadedSize");
    t.bindField<&ProductTask::downloadedSize>("downloadedSize");
    t.bindField<&ProductTask::finishedExtractedSize>("finishedExtractedSize");
    t.bindField<&ProductTask::extractedSize>("extractedSize");
    t.bindField<&ProductTask::finishedExtractedFileCount>("finishedExtractedFileCount");
    t.bindField<&ProductTask::extractedFileCount>("extractedFileCount");
    t.bindField<&ProductTask::downloadProgress>("downloadProgress");
    t.bindField<&ProductTask::extractionProgress>("extractionProgress");
    t.bindField<&ProductTask::cleanupProgress>("cleanupProgress");
    t.bindField<&ProductTask::downloadBps>("downloadBps");
  });
}

}  // namespace qeth::app::model
