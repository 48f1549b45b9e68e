#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"

// What the set-phase operations of the sync state records share.
namespace qeth::app::model::detail {

// Registers one of the sync phase enums, which share their six values and value names; the
// member list may attach display texts.
template <typename Phase, typename... Members>
void registerSyncPhase(fyrne::TypeDb& db, std::string_view name, Members&&... members) {
  db.registerEnum<Phase>(name,
                         {{Phase::kPending, "kPending"},
                          {Phase::kActive, "kActive"},
                          {Phase::kComplete, "kComplete"},
                          {Phase::kCancelled, "kCancelled"},
                          {Phase::kNetworkError, "kNetworkError"},
                          {Phase::kUnknownError, "kUnknownError"}},
                         std::forward<Members>(members)...);
}

// The system clock, as a time point in nanoseconds.
inline fyrne::TimePoint now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// A copy of the entity's record T as it stands; when the entity has none, `make()` is assigned
// first. Another writer may assign a record between the read and the assignment: that record
// is then the current one. Nothing when the entity does not exist (the assignment fails and no
// record can be read).
template <typename T, typename Make>
std::optional<T> currentOrNewRecord(fyrne::Storage& storage, fyrne::EntityId entity, Make&& make) {
  if (auto existing = storage.get<T>(entity)) {
    return *existing->value();
  }
  T created = make();
  if (storage.assign<T>(entity, fyrne::ComponentData<T>(created))) {
    return created;
  }
  if (auto assignedMeanwhile = storage.get<T>(entity)) {
    return *assignedMeanwhile->value();
  }
  return std::nullopt;
}

// Writes single fields of the entity's record T through the storage, so that each write is
// reported as a change of that field. A failed write is ignored: the record may be gone.
template <typename T>
struct FieldWriter {
  fyrne::Storage& storage;
  fyrne::EntityId entity;

  template <typename V>
  void operator()(std::string_view field, V value) const {
    (void)storage.setField(entity, fyrne::typeInfo<T>().getField(field), fyrne::Any(std::move(value)));
  }
};

}  // namespace qeth::app::model::detail
