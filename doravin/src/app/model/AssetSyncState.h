#pragma once

#include <cstdint>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne {
class Storage;
}  // namespace fyrne

namespace qeth::app {

// Where the latest asset list request stands; the values of CatalogSyncPhase, without display
// texts.
enum class AssetSyncPhase : std::uint32_t {
  kPending = 0,
  kActive = 1,
  kComplete = 2,
  kCancelled = 3,
  kNetworkError = 4,
  kUnknownError = 5,
};

}  // namespace qeth::app

namespace qeth::app::model {

// How loading the asset list of a product version stands; a component of the data root,
// never saved.
struct AssetSyncState {
  AssetSyncPhase phase = AssetSyncPhase::kPending;
  // Fraction of the received assets processed, 0 to 1; not saved.
  float progress = 0.0F;
  int totalItemCount = 0;
  int processedItemCount = 0;
};

// Registers "AssetSyncState" with its nested enum, registered as "AssetSyncStatePhase".
void registerAssetSyncState(fyrne::TypeDb& db);

// Moves the entity's asset sync to `phase`, first giving it a default record when it has none;
// writes `phase`, and for kComplete then `progress` 1. Nothing is written when the phase is
// current already, and nothing at all when the entity does not exist. Main thread only;
// `storage` must not be null.
void setAssetSyncPhase(fyrne::Storage* storage, fyrne::EntityId entity, AssetSyncPhase phase);

}  // namespace qeth::app::model
