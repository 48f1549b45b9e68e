#pragma once

#include <unordered_map>

#include "fyrne/Hash.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Signal.h"
#include "fyrne/detail/EntityTypeKey.h"
#include "fyrne/detail/StorageSignalInterface.h"

namespace fyrne::detail {

// The signal tables of the main storage and their publishing. The storage publishes from
// inside its operations while it holds its lock; this class has no lock of its own.
//
// Tables are hash maps whose nodes never move, so a sink handed out stays valid for the life
// of the provider. Entries are made by the sink getters only and never erased; publishing
// looks keys up and skips the absent ones, so a key nobody subscribed to costs one failed
// lookup. Destroying an entity or clearing the storage leaves every entry and delegate in
// place.
class StorageSignalProvider : public StorageSignalInterface {
public:
  StorageSignalProvider();
  StorageSignalProvider(const StorageSignalProvider&) = delete;
  StorageSignalProvider& operator=(const StorageSignalProvider&) = delete;
  ~StorageSignalProvider() override;

  AssignSink onAssign(EntityId id, TypeId type, bool children) override;
  AssignSink onAssign(EntityId id, bool children) override;
  UpdateSink onUpdate(EntityId id, TypeId typeId, FieldId fieldId, bool children) override;
  UpdateSink onUpdate(EntityId id, TypeId type, bool children) override;
  UpdateSink onUpdate(EntityId id, bool children) override;
  RemoveSink onRemove(EntityId id, bool children) override;
  RemoveSink onRemove(EntityId id, TypeId type, bool children) override;
  ReparentSink onReparent(EntityId id, TypeId type, bool children) override;
  StorageSink onClear() override;
  StorageSink onStorageDestroyed() override;
  StorageSink onFlush() override;

  // Publishes the flush signal; called by the system loop on the main thread, without the
  // storage's lock.
  void flushSignals();

protected:
  static constexpr bool kPublishes = true;

  // A component of typeId was added to entity: (entity, 0), (entity, typeId) by entity, then
  // (parent, 0), (parent, typeId) by parent.
  void emitAssigned(EntityId parent, EntityId entity, TypeId typeId);
  // The component was replaced or changed as a whole: (entity, 0) field 0, every field list
  // of (entity, typeId) with its own field id, then the same by parent.
  void emitUpdated(EntityId parent, EntityId entity, TypeId typeId);
  // One field changed: (entity, 0) field 0, (entity, typeId) field 0 and field, then the same
  // by parent; every call gets the field.
  void emitFieldUpdated(EntityId parent, EntityId entity, TypeId typeId, FieldId field);
  // The component is about to be removed: the typed lists before the any-type ones, (entity,
  // typeId), (parent, typeId), (entity, 0), (parent, 0).
  void emitRemoved(EntityId parent, EntityId entity, TypeId typeId);
  // The entity was created under parent or moved there: assign (entity, 0), (parent, 0).
  void emitEntityAdded(EntityId parent, EntityId entity);
  // The entity is being destroyed or moved away from parent: remove (entity, 0), (parent, 0).
  void emitEntityRemoved(EntityId parent, EntityId entity);
  // The entity moved: reparent (entity, type) by entity, (oldParent, type) and (newParent,
  // type) by parent.
  void emitReparented(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent);
  void emitCleared();
  // Before a clear: every entry of the remove table by entity, with its own key as arguments,
  // whether or not that entity or component exists.
  void emitRemovedForEveryEntityKey();
  void emitStorageDestroyed();

private:
  // A disconnect moves a list's last subscriber into the freed place; subscribers rely on
  // that publication order.
  using AssignSignal = MoveLastSignal<void(EntityId, TypeId)>;
  using UpdateSignal = MoveLastSignal<void(EntityId, TypeId, FieldId)>;
  using RemoveSignal = MoveLastSignal<void(EntityId, TypeId)>;
  using ReparentSignal = MoveLastSignal<void(EntityId, TypeId, EntityId, EntityId)>;
  using StorageSignal = MoveLastSignal<void()>;

  template <typename Value>
  using Table = std::unordered_map<EntityTypeKey, Value, EntityTypeKeyHash>;
  using FieldTable = std::unordered_map<FieldId, UpdateSignal, Hash<FieldId>>;

  UpdateSignal& updateSignal(Table<FieldTable>& table, EntityTypeKey key, FieldId field);
  void publishFieldLists(const Table<FieldTable>& table, EntityTypeKey key, EntityId entity, TypeId type);

  Table<AssignSignal> m_assignedByEntity;
  Table<AssignSignal> m_assignedByParent;
  Table<FieldTable> m_updatedByEntity;
  Table<FieldTable> m_updatedByParent;
  Table<RemoveSignal> m_removedByEntity;
  Table<RemoveSignal> m_removedByParent;
  Table<ReparentSignal> m_reparentedByEntity;
  Table<ReparentSignal> m_reparentedByParent;
  StorageSignal m_storageDestroyed;
  StorageSignal m_cleared;
  StorageSignal m_flush;
};

}  // namespace fyrne::detail
