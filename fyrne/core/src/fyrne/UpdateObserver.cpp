/*
 * Gathers the ids of entities whose watched components change and hands them out in batches.
 * connect() turns a request into subscriptions on the storage's update, assign and remove signals;
 * their handlers all end in record(), which fills m_pendingUpdated. flush() then swaps that set
 * into m_updated, where the batch stays until the next flush. setStorage() has to come before
 * connect(), and disconnect() undoes both.
 */
#include "fyrne/UpdateObserver.h"

#include <mutex>

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/StorageSignalInterface.h"

namespace fyrne {

UpdateObserver::UpdateObserver() : m_pendingUpdated(8), m_updated(8), m_subscriptions(8) {}

UpdateObserver::~UpdateObserver() { disconnect(); }

void UpdateObserver::setStorage(Storage* storage) {
  disconnect();
  m_storage = storage;
  if (m_storage == nullptr) {
    return;
  }
  m_signals = dynamic_cast<detail::StorageSignalInterface*>(m_storage);
  FYRNE_ASSERT(m_signals != nullptr, "update observers watch a storage with change signals");
  std::lock_guard guard(*m_storage);
  m_signals->onStorageDestroyed().connect<&UpdateObserver::handleStorageDestroyed>(*this);
  m_signals->onFlush().connect<&UpdateObserver::handleFlush>(*this);
}

void UpdateObserver::connect(EntityId entity, TypeId type, FieldId field, ObserverScope scope) {
  FYRNE_ASSERT(m_storage != nullptr);
  if (type == TypeId{0}) {
    field = FieldId{0};  // a field means something only with its type
  }
  // Entity 0 is the root and not a stored entity, so watching it means watching the top-level
  // entities.
  if (entity == EntityId{0}) {
    scope = ObserverScope::kChildren;
  }
  std::lock_guard guard(*m_storage);
  std::vector<Subscription>& records = m_subscriptions[entity];
  if (scope == ObserverScope::kSelf || scope == ObserverScope::kSelfAndChildren) {
    records.push_back(Subscription{type, field, false});
    apply(entity, records.back(), true);
  }
  if (scope == ObserverScope::kSelfAndChildren || scope == ObserverScope::kChildren) {
    records.push_back(Subscription{type, field, true});
    apply(entity, records.back(), true);
  }
}

// Connecting and disconnecting share one choice of signals, so a record is taken off the same
// signals it was put on. Assign and remove exist per type and not per field: a record with type 5
// and field 2 hears updates of field 2, but assigns and removes of type 5 as a whole. The caller
// holds the storage's lock.
void UpdateObserver::apply(EntityId entity, const Subscription& record, bool connecting) {
  FYRNE_ASSERT(record.type != TypeId{} || record.field == FieldId{});
  auto update = record.type == TypeId{0}    ? m_signals->onUpdate(entity, record.children)
                : record.field == FieldId{0} ? m_signals->onUpdate(entity, record.type, record.children)
                                             : m_signals->onUpdate(entity, record.type, record.field, record.children);
  auto assign = record.type == TypeId{0} ? m_signals->onAssign(entity, record.children)
                                         : m_signals->onAssign(entity, record.type, record.children);
  auto remove = record.type == TypeId{0} ? m_signals->onRemove(entity, record.children)
                                         : m_signals->onRemove(entity, record.type, record.children);
  if (connecting) {
    update.connect<&UpdateObserver::handleUpdate>(*this);
    assign.connect<&UpdateObserver::handleChange>(*this);
    remove.connect<&UpdateObserver::handleRemove>(*this);
  } else {
    update.disconnect<&UpdateObserver::handleUpdate>(*this);
    assign.disconnect<&UpdateObserver::handleChange>(*this);
    remove.disconnect<&UpdateObserver::handleRemove>(*this);
  }
}

// Expects m_signals to be set and the lock held. The connections must go before the records are
// cleared, since the records tell apply() which signals to leave.
void UpdateObserver::unsubscribeAll() {
  for (const auto& [entity, records] : m_subscriptions) {
    for (const Subscription& subscription : records) {
      apply(entity, subscription, false);
    }
  }
  m_subscriptions.clear();
}

// Runs from the destructor too, so that the signals do not keep a pointer to a dead observer. Once
// handleStorageDestroyed() has nulled m_storage, the signals are left alone and local state is
// reset.
void UpdateObserver::disconnect() {
  if (m_storage != nullptr) {
    std::lock_guard guard(*m_storage);
    unsubscribeAll();
    m_signals->onStorageDestroyed().disconnect<&UpdateObserver::handleStorageDestroyed>(*this);
    m_signals->onFlush().disconnect<&UpdateObserver::handleFlush>(*this);
  }
  m_pendingUpdated.clear();
  m_storage = nullptr;
  m_signals = nullptr;
}

void UpdateObserver::disconnectEntity(EntityId entity) {
  if (m_storage == nullptr) {
    return;
  }
  std::lock_guard guard(*m_storage);
  auto it = m_subscriptions.find(entity);
  if (it == m_subscriptions.end()) {
    return;
  }
  for (const Subscription& subscription : it->second) {
    apply(entity, subscription, false);
  }
  m_subscriptions.erase(entity);
  if (m_pendingUpdated.contains(entity)) {
    m_pendingUpdated.erase(entity);
    markChanged();
  }
}

void UpdateObserver::disconnectAll() {
  if (m_storage == nullptr) {
    return;
  }
  std::lock_guard guard(*m_storage);
  unsubscribeAll();
  m_pendingUpdated.clear();
}

std::size_t UpdateObserver::collect() {
  if (m_storage == nullptr) {
    return 0;
  }
  std::lock_guard guard(*m_storage);
  // The return value counts newly pending ids: with 3 pending and 4 matching entities, of which 1
  // is pending already, the set grows to 6 and 3 is returned. Nothing goes to m_entityChangeSignal
  // here.
  const std::size_t before = m_pendingUpdated.size();
  for (const auto& [entity, records] : m_subscriptions) {
    for (const Subscription& subscription : records) {
      if (subscription.children) {
        const auto children = m_storage->view(entity, subscription.type, detail::ViewFlavour<1>{});
        for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
          m_pendingUpdated.insert(*it->current());
        }
        if (!children->empty()) {
          markChanged();
        }
      } else if (subscription.type != TypeId{0} ? m_storage->has(entity, subscription.type)
                                                 : m_storage->contains(entity)) {
        m_pendingUpdated.insert(entity);
        markChanged();
      }
    }
  }
  return m_pendingUpdated.size() - before;
}

void UpdateObserver::flush() {
  // Nothing changed since the last flush, so the previous batch is dropped and not delivered a
  // second time.
  if (!m_changed.load(std::memory_order_acquire)) {
    m_updated.clear();
    return;
  }
  // Without a storage the guard stays empty. Otherwise the lock covers both the swap and the reset
  // of m_changed; with the reset outside, a change recorded in between would stay pending behind a
  // false flag.
  std::unique_lock<Storage> guard;
  if (m_storage != nullptr) {
    guard = std::unique_lock<Storage>(*m_storage);
  }
  m_updated.swap(m_pendingUpdated);
  m_pendingUpdated.clear();
  m_changed.store(false, std::memory_order_release);
}

void UpdateObserver::record(EntityId entity) {
  FYRNE_ASSERT(m_storage != nullptr);
  // The set absorbs repeats, while the per-entity signal goes out for each change at once.
  m_pendingUpdated.insert(entity);
  markChanged();
  if (!m_entityChangeSignal.empty()) {
    m_entityChangeSignal.publish(entity);
  }
}

void UpdateObserver::handleChange(EntityId entity, TypeId /*type*/) { record(entity); }

void UpdateObserver::handleUpdate(EntityId entity, TypeId /*type*/, FieldId /*field*/) { record(entity); }

// A removed component counts as a change, so a batch may name entities that no longer carry it or
// no longer exist.
void UpdateObserver::handleRemove(EntityId entity, TypeId /*type*/) { record(entity); }

void UpdateObserver::handleStorageDestroyed() {
  FYRNE_ASSERT(m_storage != nullptr);
  m_pendingUpdated.clear();
  m_storage = nullptr;
  m_signals = nullptr;
  markChanged();
}

// Two flags for two readers: flush() resets m_changed and handleFlush() resets m_notify, so
// neither uses up the other's news.
void UpdateObserver::markChanged() {
  m_changed.store(true, std::memory_order_release);
  m_notify.store(true, std::memory_order_release);
}

void UpdateObserver::handleFlush() {
  // The listener test comes first: without listeners m_notify stays set, and one that connects
  // later is told at the next storage flush. The exchange folds the changes between two flushes
  // into one publish.
  if (!m_changeSignal.empty() && m_notify.exchange(false, std::memory_order_acq_rel)) {
    m_changeSignal.publish();
  }
}

}  // namespace fyrne
