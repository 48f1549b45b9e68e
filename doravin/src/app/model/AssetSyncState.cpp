/*
 * Registers the asset sync record and moves it between phases. A phase change takes a copy of the
 * current record, creating one if needed, compares the phase and then writes single fields through
 * the storage.
 */
#include "app/model/AssetSyncState.h"

#include "app/model/detail/SyncStateRecord.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAssetSyncState(fyrne::TypeDb& db) {
  db.registerModel<AssetSyncState>("AssetSyncState", [](fyrne::TypeBuilder<AssetSyncState>& t) {
    // The same values as the catalog's phases, without display texts.
    detail::registerSyncPhase<AssetSyncPhase>(t.db(), "AssetSyncStatePhase");
    t.bindField<&AssetSyncState::phase>("phase");
    t.bindField<&AssetSyncState::progress>("progress", fyrne::FieldOptions::kTransient);
    t.bindField<&AssetSyncState::totalItemCount>("totalItemCount");
    t.bindField<&AssetSyncState::processedItemCount>("processedItemCount");
  });
}

void setAssetSyncPhase(fyrne::Storage* storage, fyrne::EntityId entity, AssetSyncPhase phase) {
  FYRNE_ASSERT(storage != nullptr);
  const std::optional<AssetSyncState> current =
      detail::currentOrNewRecord<AssetSyncState>(*storage, entity, [] { return AssetSyncState{}; });
  // A new record starts as kPending, so asking for kPending on an entity without one creates the
  // record and stops here.
  if (!current || current->phase == phase) {
    return;
  }
  const detail::FieldWriter<AssetSyncState> write{*storage, entity};
  write("phase", phase);
  // Progress follows the phase, so an observer of the phase change can still see the old fraction.
  // Other phases leave it as it is.
  if (phase == AssetSyncPhase::kComplete) {
    write("progress", 1.0F);
  }
}

}  // namespace qeth::app::model
