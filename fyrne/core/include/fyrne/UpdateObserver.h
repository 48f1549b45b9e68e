#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/Signal.h"

namespace fyrne {

class Storage;
namespace detail {
class StorageSignalInterface;
}

// Tells its owner which of the watched entities changed since the owner last looked. The owner
// subscribes any number of (entity, type, field, scope) combinations; every assignment,
// update or removal touching one records the affected entity, and flush() publishes the
// records as updated(). No membership filter: an entity is changed or not.
//
// Signal handlers run on the thread that changes the storage, under its lock, and so do the
// onEntityChange() listeners; setStorage, connect, the disconnect family, collect and flush
// take that lock. The storage's flush signal (once per tick, on the main thread) tells
// onChange() listeners that changes wait. The storage must be the main storage; it may die
// first, leaving the subscription records in place.
class UpdateObserver {
public:
  UpdateObserver();
  UpdateObserver(const UpdateObserver&) = delete;
  UpdateObserver& operator=(const UpdateObserver&) = delete;
  ~UpdateObserver();

  // Disconnects, then binds the storage (null: unbound).
  void setStorage(Storage* storage);
  // Watches the entity (0: the root, whose children are watched) for changes of the type
  // (0: every type) or of one field of it (0: the whole component). Needs a bound storage.
  void connect(EntityId entity, TypeId type, FieldId field, ObserverScope scope);
  // Drops every subscription, the pending records and the storage.
  void disconnect();
  // Drops the subscriptions of one entity and its pending record.
  void disconnectEntity(EntityId entity);
  // Drops every subscription and pending record, staying bound.
  void disconnectAll();
  // Records every existing watched entity; the number of entities added.
  std::size_t collect();
  // Publishes the records made since the last flush as updated(); without any, empties it.
  void flush();

  const DenseSet<EntityId>& updated() const noexcept { return m_updated; }
  Sink<void()> onChange() noexcept { return Sink<void()>{m_changeSignal}; }
  // Told at once, for each recorded change, which entity changed (inside the storage operation).
  Sink<void(EntityId)> onEntityChange() noexcept { return Sink<void(EntityId)>{m_entityChangeSignal}; }

private:
  struct Subscription {
    TypeId type;
    FieldId field;
    bool children;
  };

  void apply(EntityId entity, const Subscription& record, bool connecting);
  void unsubscribeAll();
  void record(EntityId entity);

  void handleChange(EntityId entity, TypeId type);
  void handleUpdate(EntityId entity, TypeId type, FieldId field);
  void handleRemove(EntityId entity, TypeId type);
  void markChanged();
  void handleStorageDestroyed();
  void handleFlush();

  Storage* m_storage = nullptr;
  detail::StorageSignalInterface* m_signals = nullptr;
  DenseSet<EntityId> m_pendingUpdated;
  DenseSet<EntityId> m_updated;
  // Set by handlers on any thread, read and cleared on the main thread.
  std::atomic<bool> m_changed{false};
  // Set with m_changed; cleared when the flush notification goes out, so that listeners that
  // flush from inside it still find m_changed set, and a change a worker records meanwhile
  // is announced at the next tick.
  std::atomic<bool> m_notify{false};
  Signal<void()> m_changeSignal;
  Signal<void(EntityId)> m_entityChangeSignal;
  DenseMap<EntityId, std::vector<Subscription>> m_subscriptions;
};

}  // namespace fyrne
