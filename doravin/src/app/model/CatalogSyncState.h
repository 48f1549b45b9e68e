#pragma once

#include <cstdint>

#include "fyrne/Identifiers.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace fyrne {
class Storage;
}  // namespace fyrne

namespace qeth::app {

// Where the latest synchronisation request of a catalog stands.
enum class CatalogSyncPhase : std::uint32_t {
  kPending = 0,
  kActive = 1,
  kComplete = 2,
  kCancelled = 3,
  kNetworkError = 4,
  kUnknownError = 5,
};

}  // namespace qeth::app

namespace qeth::app::model {

// How the synchronisation of one catalog goes and how the last one ended; a component of the
// data root (the user's catalog) and of each partner entity.
struct CatalogSyncState {
  // When the record was made: the start of the current or last run.
  fyrne::TimePoint startTime{};
  // When the run finished; the epoch until then.
  fyrne::TimePoint finishTime{};
  CatalogSyncPhase phase = CatalogSyncPhase::kPending;
  // The last run went through to its end.
  bool isComplete = false;
  // Fraction of the run done, 0 to 1; not saved.
  float progress = 0.0F;
  int totalItemCount = 0;
  int processedItemCount = 0;
};

// Registers "CatalogSyncState" with its nested enum "CatalogSyncPhase".
void registerCatalogSyncState(fyrne::TypeDb& db);

// Moves the entity's catalog sync to `phase`, first giving it a record started now when it has
// none, and writes the fields that belong to the phase, each as a field write of its own, so
// observers see each change. Nothing is written when the phase is current already, and nothing
// at all when the entity does not exist. Main thread only; `storage` must not be null.
void setCatalogSyncPhase(fyrne::Storage* storage, fyrne::EntityId entity, CatalogSyncPhase phase);

}  // namespace qeth::app::model
