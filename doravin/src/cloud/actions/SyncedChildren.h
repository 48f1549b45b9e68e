#pragma once

#include <mutex>

#include "cloud/model/SyncedTag.h"
#include "fyrne/Any.h"
#include "fyrne/DenseSet.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeInfo.h"

namespace qeth::cloud::actions {

// The time a sync stamps: the system clock to 100 nanoseconds.
fyrne::TimePoint syncTime();

// Stores the record on the child of `parent` whose T has the index key `key`, or on a new child
// of `parent` when there is none; the entity stored on. "Parent entity not found" when `parent`
// is gone.
template <typename T>
fyrne::Result<fyrne::EntityId> assignByKey(fyrne::Storage& storage, fyrne::EntityId parent, const T& record,
                                           long long key) {
  // Under the lock, so that two stores of one key never make two children.
  const std::lock_guard guard(storage);
  fyrne::Result<fyrne::EntityId> child = storage.find(parent, fyrne::typeInfo<T>().id, fyrne::Any(key));
  if (!child) {
    if (!storage.contains(parent)) {
      return fyrne::Error("Parent entity not found");
    }
    child = storage.create();
    if (fyrne::Result<fyrne::Nothing> placed = storage.setParent(*child, parent); !placed) {
      storage.destroy(*child);
      return placed.error();
    }
  }
  if (auto stored = storage.assignOrUpdate(*child, record); !stored) {
    return stored.error();
  }
  return child;
}

// As assignByKey, keyed by the record's `id`.
template <typename T>
fyrne::Result<fyrne::EntityId> assignByIndex(fyrne::Storage& storage, fyrne::EntityId parent, const T& record) {
  return assignByKey(storage, parent, record, record.id);
}

// Ends a sync of the T children of `parent`: those whose `id` is in `listed` get a fresh
// SyncedTag, the others lose their T (the entity and its other components stay).
template <typename T>
void stampOrStripChildren(fyrne::Storage& storage, fyrne::EntityId parent, const fyrne::DenseSet<long long>& listed) {
  for (const fyrne::EntityHandle& child : storage.view<T>(parent)) {
    fyrne::Result<long long> id = storage.getField<&T::id>(child.entity());
    if (!id) {
      continue;
    }
    if (listed.contains(*id)) {
      (void)storage.assignOrUpdate(child.entity(), model::SyncedTag{syncTime()});
    } else {
      (void)storage.remove(child.entity(), fyrne::typeInfo<T>().id);
    }
  }
}

}  // namespace qeth::cloud::actions
