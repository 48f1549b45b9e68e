#pragma once

#include <atomic>
#include <cstddef>

#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/Signal.h"
#include "fyrne/TypeSet.h"

namespace fyrne {

class Storage;
namespace detail {
class StorageSignalInterface;
}

// Follows the entities of one place of the tree (an entity, its children, or both) that have
// every required and none of the rejected component types, and reports between two flushes
// which entered, which changed and which left. Kept current by the main storage's change
// signals; an entity becomes known when a signal or validate() looks at it.
//
// Signal handlers run on the thread that changes the storage, under its lock; connect,
// disconnect, validate and flush take that lock. The storage's flush signal (once per tick, on
// the main thread) tells onChange() listeners that something was recorded. The storage must
// be the main storage (one with change signals); it may die first: the observer then drops it.
class Observer {
public:
  Observer();
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  ~Observer();

  // Disconnects, stores the parameters and subscribes; a null storage subscribes nothing.
  // Existing entities are not examined: call validate() for the initial population.
  void connect(Storage* storage, EntityId entity, const TypeSet& requiredTypes, const TypeSet& rejectedTypes,
               ObserverScope scope);
  // Unsubscribes; every member not reported as entered yet is reported as exited at the next
  // flush.
  void disconnect();
  // Examines the current entities of the scope, recording enters and exits; the number of
  // pending entered entities afterwards (0 when not connected).
  std::size_t validate();
  // Publishes the changes recorded since the last flush into entered(), updated(), exited();
  // without changes, empties them.
  void flush();

  const DenseSet<EntityId>& entered() const noexcept { return m_entered; }
  const DenseSet<EntityId>& updated() const noexcept { return m_updated; }
  const DenseSet<EntityId>& exited() const noexcept { return m_exited; }
  // Listeners told, once per tick on the main thread, that changes are waiting for flush().
  Sink<void()> onChange() noexcept { return Sink<void()>{m_changeSignal}; }
  // Whether something was recorded since the last flush or notification.
  bool changed() const noexcept { return m_changed.load(std::memory_order_acquire); }

  // Whether the entity was examined and counts as a member.
  bool knownValid(EntityId entity) const;
  // The membership test against the storage's current state.
  bool matches(EntityId entity) const;
  // The same test with one type taken out of the rejected set.
  bool matchesWithout(EntityId entity, TypeId type) const;

private:
  void subscribe(EntityId key, bool children, bool connecting);
  void enter(EntityId entity);
  void exit(EntityId entity);
  void markUpdated(EntityId entity);
  bool matches(EntityId entity, TypeId ignoredRejected) const;

  void handleAssigned(EntityId entity, TypeId type);
  void handleRemoved(EntityId entity, TypeId type);
  void handleEntityGone(EntityId entity, TypeId type);
  void handleUpdated(EntityId entity, TypeId type, FieldId field);
  void handleReparented(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent);
  void handleRejectedAssigned(EntityId entity, TypeId type);
  void handleRejectedRemoved(EntityId entity, TypeId type);
  void markChanged();
  void handleStorageDestroyed();
  void handleFlush();

  Storage* m_storage = nullptr;
  detail::StorageSignalInterface* m_signals = nullptr;
  DenseMap<EntityId, bool> m_validated;
  DenseSet<EntityId> m_pendingEntered;
  DenseSet<EntityId> m_pendingUpdated;
  DenseSet<EntityId> m_pendingExited;
  DenseSet<EntityId> m_entered;
  DenseSet<EntityId> m_updated;
  DenseSet<EntityId> m_exited;
  ObserverScope m_scope = ObserverScope::kSelf;
  EntityId m_entity{0};
  TypeSet m_requiredTypes;
  TypeSet m_rejectedTypes;
  // Set by handlers on any thread, read and cleared by the main thread's flush notification.
  std::atomic<bool> m_changed{false};
  // Set with m_changed; cleared when the flush notification goes out, so that listeners that
  // flush from inside it still find m_changed set, and a change a worker records meanwhile
  // is announced at the next tick.
  std::atomic<bool> m_notify{false};
  Signal<void()> m_changeSignal;
};

}  // namespace fyrne
