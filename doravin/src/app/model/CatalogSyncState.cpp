/*
 * Registers the catalog sync record and moves it between phases. setCatalogSyncPhase() works from
 * a copy of the record taken at the start and writes single fields through the storage, with the
 * phase last, so an observer that reacts to the phase finds the other fields already up to date.
 */
#include "app/model/CatalogSyncState.h"

#include "app/model/detail/SyncStateRecord.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerCatalogSyncState(fyrne::TypeDb& db) {
  db.registerModel<CatalogSyncState>("CatalogSyncState", [](fyrne::TypeBuilder<CatalogSyncState>& t) {
    using enum CatalogSyncPhase;
    detail::registerSyncPhase<CatalogSyncPhase>(t.db(), "CatalogSyncPhase",
                                                [](fyrne::TypeBuilder<CatalogSyncPhase>& e) {
                                                  e.valueLabel(kPending, "Pending");
                                                  e.valueLabel(kActive, "Active");
                                                  e.valueLabel(kComplete, "Complete");
                                                  e.valueLabel(kCancelled, "Cancelled");
                                                  e.valueLabel(kNetworkError, "Network Error");
                                                  e.valueLabel(kUnknownError, "Error");
                                                });
    t.bindField<&CatalogSyncState::startTime>("startTime");
    t.bindField<&CatalogSyncState::finishTime>("finishTime");
    t.bindField<&CatalogSyncState::phase>("phase");
    t.bindField<&CatalogSyncState::isComplete>("isComplete");
    // Transient, unlike the item counts beside it.
    t.bindField<&CatalogSyncState::progress>("progress", fyrne::FieldOptions::kTransient);
    t.bindField<&CatalogSyncState::totalItemCount>("totalItemCount");
    t.bindField<&CatalogSyncState::processedItemCount>("processedItemCount");
  });
}

void setCatalogSyncPhase(fyrne::Storage* storage, fyrne::EntityId entity, CatalogSyncPhase phase) {
  FYRNE_ASSERT(storage != nullptr);
  // The start time is set only when the record is made; a later move to another phase does not
  // renew it.
  const std::optional<CatalogSyncState> current = detail::currentOrNewRecord<CatalogSyncState>(*storage, entity, [] {
    CatalogSyncState started;
    started.startTime = detail::now();
    return started;
  });
  // Also ends the call for a new record asked to be kPending, which is its initial phase.
  if (!current || current->phase == phase) {
    return;
  }
  const detail::FieldWriter<CatalogSyncState> write{*storage, entity};
  switch (phase) {
    case CatalogSyncPhase::kPending:
      // Clears the progress of the run before; the total count and the finish time keep their
      // values.
      write("progress", 0.0F);
      write("processedItemCount", 0);
      write("phase", CatalogSyncPhase::kPending);
      break;
    case CatalogSyncPhase::kComplete:
      write("progress", 1.0F);
      write("finishTime", detail::now());
      write("phase", CatalogSyncPhase::kComplete);
      break;
    case CatalogSyncPhase::kCancelled:
      // A run cancelled after its catalog was complete counts as complete.
      if (current->isComplete) {
        write("progress", 1.0F);
        write("phase", CatalogSyncPhase::kComplete);
      } else {
        write("phase", CatalogSyncPhase::kCancelled);
      }
      break;
    // kActive and the two error phases change nothing but the phase, so progress stays where the
    // run left it.
    default:
      write("phase", phase);
      break;
  }
}

}  // namespace qeth::app::model
