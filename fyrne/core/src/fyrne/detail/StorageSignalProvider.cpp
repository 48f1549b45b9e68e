/*
 * Keeps the subscriber lists for storage events in hash tables and publishes to those that a
 * change concerns. Events about an entity have two tables, one keyed by the entity itself and one
 * by its parent, each key also carrying a type. The subscribing methods create a list when it is
 * first asked for and return a sink on it, while the emitting methods only look lists up, so a
 * change without subscribers adds no entry. Update tables have a second level by field, where
 * FieldId{0} is the whole-component list.
 */
#include "fyrne/detail/StorageSignalProvider.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "fyrne/Assert.h"

namespace fyrne::detail {
namespace {

constexpr std::size_t kInitialBuckets = 8;

// Publishes the list under the key, if there is one. A subscriber may add entries to the
// table while it runs: that rehashes the table but never moves the list being published.
template <typename Table, typename Key, typename... Args>
void publishIfPresent(const Table& table, const Key& key, Args... args) {
  if (table.empty()) {
    return;  // the common case of no subscriber costs no hashing
  }
  if (auto it = table.find(key); it != table.end()) {
    // The iterator is not used again after this call, because a rehash during it may leave the
    // iterator invalid.
    it->second.publish(args...);
  }
}

}  // namespace

StorageSignalProvider::StorageSignalProvider()
    : m_assignedByEntity(kInitialBuckets),
      m_assignedByParent(kInitialBuckets),
      m_updatedByEntity(kInitialBuckets),
      m_updatedByParent(kInitialBuckets),
      m_removedByEntity(kInitialBuckets),
      m_removedByParent(kInitialBuckets),
      m_reparentedByEntity(kInitialBuckets),
      m_reparentedByParent(kInitialBuckets) {}

StorageSignalProvider::~StorageSignalProvider() = default;

// ---- sinks ------------------------------------------------------------------------------------

StorageSignalInterface::AssignSink StorageSignalProvider::onAssign(EntityId id, TypeId type, bool children) {
  // With children set, the id is a parent's: the list is found when an emit call names that id as
  // the parent, not as the entity.
  auto& table = children ? m_assignedByParent : m_assignedByEntity;
  return AssignSink{table[EntityTypeKey{id, type}]};
}

StorageSignalInterface::AssignSink StorageSignalProvider::onAssign(EntityId id, bool children) {
  return onAssign(id, TypeId{0}, children);
}

StorageSignalInterface::UpdateSink StorageSignalProvider::onUpdate(EntityId id, TypeId typeId, FieldId fieldId,
                                                                   bool children) {
  // A field filter needs a type. The emitting methods look under TypeId{0} for FieldId{0} alone,
  // so a list for type 0 and field 5 would never be called.
  FYRNE_ASSERT(typeId != TypeId{} || fieldId == FieldId{});
  return UpdateSink{updateSignal(children ? m_updatedByParent : m_updatedByEntity, EntityTypeKey{id, typeId}, fieldId)};
}

StorageSignalInterface::UpdateSink StorageSignalProvider::onUpdate(EntityId id, TypeId type, bool children) {
  return onUpdate(id, type, FieldId{0}, children);
}

StorageSignalInterface::UpdateSink StorageSignalProvider::onUpdate(EntityId id, bool children) {
  return onUpdate(id, TypeId{0}, FieldId{0}, children);
}

StorageSignalInterface::RemoveSink StorageSignalProvider::onRemove(EntityId id, bool children) {
  return onRemove(id, TypeId{0}, children);
}

StorageSignalInterface::RemoveSink StorageSignalProvider::onRemove(EntityId id, TypeId type, bool children) {
  auto& table = children ? m_removedByParent : m_removedByEntity;
  return RemoveSink{table[EntityTypeKey{id, type}]};
}

StorageSignalInterface::ReparentSink StorageSignalProvider::onReparent(EntityId id, TypeId type, bool children) {
  auto& table = children ? m_reparentedByParent : m_reparentedByEntity;
  return ReparentSink{table[EntityTypeKey{id, type}]};
}

// Clearing, destruction and flushing concern the whole storage, so each has a single list and
// needs no key.
StorageSignalInterface::StorageSink StorageSignalProvider::onClear() { return StorageSink{m_cleared}; }

StorageSignalInterface::StorageSink StorageSignalProvider::onStorageDestroyed() {
  return StorageSink{m_storageDestroyed};
}

StorageSignalInterface::StorageSink StorageSignalProvider::onFlush() { return StorageSink{m_flush}; }

StorageSignalProvider::UpdateSignal& StorageSignalProvider::updateSignal(Table<FieldTable>& table, EntityTypeKey key,
                                                                         FieldId field) {
  // An existing field table is left as it is; only a new, still empty one is shrunk below.
  auto [entry, created] = table.try_emplace(key);
  if (created) {
    // Most keys only ever get the whole-component list (field 0): two buckets, where the first
    // insertion would otherwise make thirteen. Every element that follows an entity has such keys.
    entry->second.rehash(1);
  }
  return entry->second[field];
}

// ---- publishing ---------------------------------------------------------------------------------

void StorageSignalProvider::flushSignals() { m_flush.publish(); }

// Assigning type 7 to entity 12 under parent 3 tries the keys {12, 0}, {12, 7}, {3, 0} and {3, 7}
// in that order. A type of 0 is refused because both lookups in a table would then hit the same
// list and call it twice.
void StorageSignalProvider::emitAssigned(EntityId parent, EntityId entity, TypeId typeId) {
  FYRNE_ASSERT(typeId != TypeId{});
  publishIfPresent(m_assignedByEntity, EntityTypeKey{entity, TypeId{0}}, entity, typeId);
  publishIfPresent(m_assignedByEntity, EntityTypeKey{entity, typeId}, entity, typeId);
  publishIfPresent(m_assignedByParent, EntityTypeKey{parent, TypeId{0}}, entity, typeId);
  publishIfPresent(m_assignedByParent, EntityTypeKey{parent, typeId}, entity, typeId);
}

// A whole-component update reaches every field list under the key, and each list is given its own
// field id. Lists added by a subscriber meanwhile are not called in this round. The order among
// fields is that of the inner table.
void StorageSignalProvider::publishFieldLists(const Table<FieldTable>& table, EntityTypeKey key, EntityId entity,
                                              TypeId type) {
  auto it = table.find(key);
  if (it == table.end()) {
    return;
  }
  // Subscribers may add field lists while the lists are called, which rehashes the inner
  // table; the lists themselves never move, so the walk goes over pointers taken before.
  std::vector<std::pair<FieldId, const UpdateSignal*>> lists;
  lists.reserve(it->second.size());
  for (const auto& [field, signal] : it->second) {
    lists.emplace_back(field, &signal);
  }
  for (const auto& [field, signal] : lists) {
    signal->publish(entity, type, field);
  }
}

void StorageSignalProvider::emitUpdated(EntityId parent, EntityId entity, TypeId typeId) {
  FYRNE_ASSERT(typeId != TypeId{});
  // Lists for all types exist only under field 0, so one lookup at the inner level is enough here.
  auto publishWhole = [&](const Table<FieldTable>& table, EntityId id) {
    if (auto it = table.find(EntityTypeKey{id, TypeId{0}}); it != table.end()) {
      publishIfPresent(it->second, FieldId{0}, entity, typeId, FieldId{0});
    }
  };
  publishWhole(m_updatedByEntity, entity);
  publishFieldLists(m_updatedByEntity, EntityTypeKey{entity, typeId}, entity, typeId);
  publishWhole(m_updatedByParent, parent);
  publishFieldLists(m_updatedByParent, EntityTypeKey{parent, typeId}, entity, typeId);
}

// Every list reached is told the field that changed, even a whole-component list. For field 2 of
// type 7 on entity 12, the lists are {12, 0} field 0, {12, 7} field 0 and {12, 7} field 2, then
// the same three for the parent.
void StorageSignalProvider::emitFieldUpdated(EntityId parent, EntityId entity, TypeId typeId, FieldId field) {
  FYRNE_ASSERT(typeId != TypeId{});
  auto publish = [&](const Table<FieldTable>& table, EntityTypeKey key, FieldId list) {
    if (auto it = table.find(key); it != table.end()) {
      publishIfPresent(it->second, list, entity, typeId, field);
    }
  };
  for (const auto* table : {&m_updatedByEntity, &m_updatedByParent}) {
    const EntityId id = table == &m_updatedByEntity ? entity : parent;
    publish(*table, EntityTypeKey{id, TypeId{0}}, FieldId{0});
    publish(*table, EntityTypeKey{id, typeId}, FieldId{0});
    // Field 0 was already published by the line above; without this test its list would be called
    // twice.
    if (field != FieldId{0}) {
      publish(*table, EntityTypeKey{id, typeId}, field);
    }
  }
}

// The lists for the one type run before those for all types, the reverse of emitAssigned.
void StorageSignalProvider::emitRemoved(EntityId parent, EntityId entity, TypeId typeId) {
  FYRNE_ASSERT(typeId != TypeId{});
  publishIfPresent(m_removedByEntity, EntityTypeKey{entity, typeId}, entity, typeId);
  publishIfPresent(m_removedByParent, EntityTypeKey{parent, typeId}, entity, typeId);
  publishIfPresent(m_removedByEntity, EntityTypeKey{entity, TypeId{0}}, entity, typeId);
  publishIfPresent(m_removedByParent, EntityTypeKey{parent, TypeId{0}}, entity, typeId);
}

// Here TypeId{0} is also the type passed on, which tells subscribers that the entity itself is
// meant and not a component. Lists for a particular type are not called.
void StorageSignalProvider::emitEntityAdded(EntityId parent, EntityId entity) {
  publishIfPresent(m_assignedByEntity, EntityTypeKey{entity, TypeId{0}}, entity, TypeId{0});
  publishIfPresent(m_assignedByParent, EntityTypeKey{parent, TypeId{0}}, entity, TypeId{0});
}

void StorageSignalProvider::emitEntityRemoved(EntityId parent, EntityId entity) {
  publishIfPresent(m_removedByEntity, EntityTypeKey{entity, TypeId{0}}, entity, TypeId{0});
  publishIfPresent(m_removedByParent, EntityTypeKey{parent, TypeId{0}}, entity, TypeId{0});
}

// The old parent's list and the new parent's list get the same arguments, so a subscriber compares
// the two parents to tell leaving from arriving. Only the exact type is looked up: a list under
// TypeId{0} is not called for other types.
void StorageSignalProvider::emitReparented(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent) {
  publishIfPresent(m_reparentedByEntity, EntityTypeKey{entity, type}, entity, type, oldParent, newParent);
  publishIfPresent(m_reparentedByParent, EntityTypeKey{oldParent, type}, entity, type, oldParent, newParent);
  publishIfPresent(m_reparentedByParent, EntityTypeKey{newParent, type}, entity, type, oldParent, newParent);
}

void StorageSignalProvider::emitCleared() { m_cleared.publish(); }

// Goes by the subscriptions, not by stored entities: each entity key is announced as removed with
// its own id and type, and a key for all types passes TypeId{0}. Lists keyed by parent are not
// called.
void StorageSignalProvider::emitRemovedForEveryEntityKey() {
  // The keys are taken first: a subscriber may add entries, which rehashes the table.
  std::vector<EntityTypeKey> keys;
  keys.reserve(m_removedByEntity.size());
  for (const auto& entry : m_removedByEntity) {
    keys.push_back(entry.first);
  }
  for (const EntityTypeKey& key : keys) {
    publishIfPresent(m_removedByEntity, key, key.id, key.type);
  }
}

void StorageSignalProvider::emitStorageDestroyed() { m_storageDestroyed.publish(); }

}  // namespace fyrne::detail
