#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/DummyStorageSignalProvider.h"
#include "fyrne/detail/EntityData.h"
#include "fyrne/detail/EntityTypeKey.h"
#include "fyrne/detail/SiblingTableHints.h"
#include "fyrne/detail/StorageSignalProvider.h"
#include "fyrne/detail/StorageViewAdapter.h"
#include "fyrne/platform/CriticalSection.h"

namespace fyrne::detail {

class RecordCloneTarget;

// Makes room in a DenseMap or DenseSet for `more` elements, at least doubling it when it must
// grow, so that many small reservations in a row do not reallocate it each time.
template <typename Table>
void reserveMore(Table& table, std::size_t more) {
  const std::size_t wanted = table.size() + more;
  if (static_cast<double>(wanted) > static_cast<double>(table.bucket_count()) * table.max_load_factor()) {
    table.reserve(std::max(wanted, table.size() * 2));
  }
}

// Index keys hash and compare as values of their registered type.
struct IndexKeyHash {
  std::uint64_t operator()(const Any& key) const { return key.hash(); }
};
struct IndexKeyEqual {
  bool operator()(const Any& a, const Any& b) const { return a.equals(b); }
};

// The storage implementation: entities in a parent tree, at most one component per type on
// each, one child set per (parent, type) and one index-key map per (parent, keyed type).
//
// Two instances exist and share this one body of code:
//   BasicStorage<StorageSignalProvider, CriticalSection>: the main storage of a System, shared
//     by the main thread and action workers. Every operation takes its re-entrant lock for its
//     whole duration and publishes the change signals while holding it.
//   BasicStorage<DummyStorageSignalProvider, DummyCriticalSection>: the single-thread storage
//     inside staging and scratch storages; no lock, no signals (`notify` changes nothing).
//
// Orders callers rely on: child sets and the entity table keep insertion order, and removing
// a member moves the last member into its place; find(p, T), views, destroyChildren and the
// copy operations follow that order. Components are visited in ascending TypeId.
//
// Invariants: an entity is in the set (parent, 0) and in (parent, T) for each of its component
// types, and in no other set; for each keyed component the index map of (parent, T) maps its
// key to the entity, and keys are unique per (parent, T); the id counter stays above every id
// handed out or given to createWithId.
//
// Subscribers run inside the operations and may call the storage again, so no operation holds
// a reference into its tables across a publication.
template <typename SignalProvider, typename Lock>
class BasicStorage : public Storage, public SignalProvider {
public:
  // The storage draws ids from `idCounter`, which it does not own and leaves unchanged.
  explicit BasicStorage(EntityIdCounter* idCounter);
  // Publishes the storage-destroyed signal first, then records in the calling thread's
  // successor registry that no storage takes over.
  ~BasicStorage() override;

  using Storage::assign;
  using Storage::assignOrUpdate;
  using Storage::get;
  using Storage::getField;
  using Storage::getOrAssign;
  using Storage::view;

  void clear() override;
  EntityId create() override;
  unsigned long long destroy(EntityId entity) override;
  unsigned long long destroyChildren(EntityId entity) override;
  Result<Nothing> setParent(EntityId entity, EntityId parent) override;
  EntityId getParent(EntityId entity) const override;
  Result<EntityId> find(EntityId parent, TypeId type, const Any& key) const override;
  Result<EntityId> find(EntityId parent, TypeId type) const override;
  Result<ComponentData<>> assign(EntityId entity, const ComponentData<>& data) override;
  Result<ComponentData<>> assignOrUpdate(EntityId entity, const ComponentData<>& data) override;
  bool update(EntityId entity, TypeId type, FieldId field) override;
  bool update(EntityId entity, TypeId type) override;
  bool remove(EntityId entity, TypeId type) override;
  unsigned long long removeFromChildren(EntityId parent, TypeId requiredTypeId, TypeId typeIdToRemove) override;
  unsigned long long removeFromChildren(EntityId parent, TypeId typeId) override;
  Result<Any> getField(EntityId entity, const FieldInfo& field) const override;
  Result<ComponentData<>> get(EntityId entity, TypeId type) const override;
  Result<ComponentData<>> getOrAssign(EntityId entity, TypeId typeId) override;
  std::vector<TypeId> getTypes(EntityId entity) const override;
  Result<Any> getKey(EntityId entity, TypeId type) const override;
  Result<Nothing> setField(EntityId entity, const FieldInfo& field, Any&& value) override;
  unsigned long long size() const override;
  bool empty() const override;
  unsigned long long count(EntityId parent, TypeId type) const override;
  unsigned long long useCount(EntityId entity, TypeId type) const override;
  bool contains(EntityId entity) const override;
  bool hasAncestor(EntityId entity, EntityId ancestor) const override;
  bool has(EntityId entity, TypeId type) const override;
  bool hasAll(EntityId entity, const TypeSet& types) const override;
  bool hasAny(EntityId entity, const TypeSet& types) const override;
  bool hasOnly(EntityId entity, const TypeSet& types) const override;
  std::shared_ptr<StorageViewAdapter<1>> view(EntityId parent, TypeId type, ViewFlavour<1>) const override;
  std::shared_ptr<StorageViewAdapter<0>> view(EntityId parent, TypeId type, ViewFlavour<0>) const override;
  void visitChildren(EntityId parent, TypeId type, std::span<const TypeId> reads, ChildVisitor visit) const override;
  void visitChildrenInParts(EntityId parent, TypeId type, std::span<const TypeId> reads, std::size_t parts,
                            PartVisitor visit) const override;
  std::shared_ptr<StorageViewAdapter<1>> view(ViewFlavour<1>) const override;
  std::shared_ptr<StorageViewAdapter<0>> view(ViewFlavour<0>) const override;
  void lock() const override;
  void unlock() const override;
  void copyTo(EntityId entity, Storage& target, bool notify) const override;
  void cloneTo(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const override;
  void createWithId(EntityId entity, EntityId parent, bool notify) override;
  void insertComponent(EntityId entity, const ComponentData<>& data, bool notify) override;
  void putComponent(EntityId entity, const ComponentData<>& data, bool notify) override;
  EntityIdCounter* getIdCounter() const override;
  ComponentData<> getComponentRef(EntityId entity, TypeId type) const override;
  void detachComponent(EntityId entity, TypeId type) override;

  // Drops what is never persisted: components of types flagged TypeFlags::kTransient. An
  // entity left with no other component (or that had none) is destroyed with its subtree once
  // every entity was visited. Only on the unlocked storage, where files are loaded.
  void pruneFlaggedComponents()
    requires std::is_same_v<Lock, DummyCriticalSection>;

  // For an overlay, which reads its staged entities (and the target's, while it holds the
  // target's lock) directly: the entity's record, null when it does not exist; valid until the
  // storage changes.
  const EntityData* record(EntityId entity) const { return findEntity(entity); }
  // For an overlay's clone, which holds the lock: the child of `parent` whose component of the
  // keyed type holds the key (of the index field's own type), as find would give it; 0 for none.
  EntityId keyHolder(EntityId parent, TypeId type, const Any& key) const;
  // Two steps that let a pass over many entities overlap their lookups: the first asks the
  // processor to load the entity's slot of the entity table, the second (some entities later,
  // once the slot is loaded) its record, ahead of record().
  void prefetchRecordSlot(EntityId entity) const { m_entities.prefetch(entity); }
  void prefetchRecord(EntityId entity) const {
    if (const EntityData* entData = findEntity(entity)) {
      __builtin_prefetch(entData);
      __builtin_prefetch(reinterpret_cast<const char*>(entData) + 64);
    }
  }
  // Every entity, in table order except that each parent the storage holds comes before its
  // children.
  std::vector<EntityId> parentsFirst() const
    requires std::is_same_v<Lock, DummyCriticalSection>;
  // Room for `count` more entities, so that adding them does not grow the entity table step by
  // step.
  void reserveEntities(std::size_t count)
    requires std::is_same_v<Lock, DummyCriticalSection>
  {
    m_entities.reserve(m_entities.size() + count);
  }
  // Creates the entity (which must not exist) under the parent with the record's components in
  // one step; the caller keeps their index keys unique.
  void createWithComponents(EntityId entity, EntityId parent, const EntityData& record)
    requires std::is_same_v<Lock, DummyCriticalSection>;
  // Makes room for `children` more entities below `parent`, each with a component of every type
  // in `types` (entity table, child sets, index keys of keyed types), so that restoring or
  // cloning many entities does not grow the tables step by step. Nothing for no children.
  void reserveChildren(EntityId parent, std::size_t children, std::span<const TypeId> types)
    requires std::is_same_v<Lock, DummyCriticalSection>;

protected:
  // A view of buffered ids: the ids are copied when the view is made, so iterating needs no
  // lock and survives changes of the storage (a destroyed entity is still yielded; its handle
  // then finds no entity).
  template <int Flavour>
  class BufferedEntityViewAdapter;

  using EntitySet = DenseSet<EntityId>;
  using IndexMap = DenseMap<Any, EntityId, IndexKeyHash, IndexKeyEqual>;

  // Visits part `part` of `parts` equal parts of the children of `parent` with `type`, whose
  // typed set is `children`, calling visit(EntityId, const ComponentData<>* const*).
  template <typename Visit>
  void visitPart(const EntitySet& children, EntityId parent, TypeId type, std::span<const TypeId> reads,
                 std::size_t part, std::size_t parts, Visit& visit) const;
  EntityData* findEntity(EntityId entity);
  const EntityData* findEntity(EntityId entity) const;

  // Keeps the index maps current for a component added, removed or replaced under (p, T);
  // each does nothing (and succeeds) for a type that is not keyed.
  bool addIndexKey(EntityTypeKey index, EntityId entity, const ComponentData<>& compData);
  void removeIndexKey(EntityTypeKey index, const ComponentData<>& compData);
  bool updateIndexKey(EntityTypeKey index, EntityId entity, const ComponentData<>& oldCompData,
                      const ComponentData<>& newCompData);
  // Whether a keyed component of the entity has a key already taken under `parent`.
  bool hasKeyCollision(const EntityData& entData, EntityId parent) const;
  Result<EntityId> findByKey(EntityId parent, TypeId type, const Any& key) const;
  Result<Any> keyOf(EntityId entity, TypeId type) const;

  // Moves the entity with its child-set memberships and index keys; publishes the move when
  // notify is set. The caller has excluded cycles and key collisions.
  void reparent(EntityId entity, EntityId oldParent, EntityId newParent, bool notify);
  // Destroys the entity's subtree, children first; the number of entities destroyed.
  unsigned long long destroyEntity(EntityId entity);
  unsigned long long destroyDescendants(EntityId entity);
  // Adds a component whose type the entity lacks, after its index key was recorded.
  void addComponent(EntityId entity, EntityId parent, const ComponentData<>& data);
  // Removes a component that is present: index key, child set, component list.
  void eraseComponent(EntityId entity, TypeId type);
  // The same on the entity's record, found by the caller.
  void eraseComponent(EntityData& entData, EntityId entity, TypeId type);
  void eraseFromSet(EntityTypeKey index, EntityId entity);
  unsigned long long removeFromChildrenUnlocked(EntityId parent, TypeId typeId);
  // Removes `typeId` from each of `members` that is still a child of `parent` holding it. The
  // members are a copy taken first: subscribers may change the sets while they run.
  unsigned long long removeFromMembers(EntityId parent, const std::vector<EntityId>& members, TypeId typeId);
  bool hasAncestorUnlocked(EntityId entity, EntityId ancestor) const;
  void raiseIdCounter(std::uint32_t minimum);

  template <int Flavour>
  std::shared_ptr<StorageViewAdapter<Flavour>> makeView(EntityId parent, TypeId type) const;
  template <int Flavour>
  std::shared_ptr<StorageViewAdapter<Flavour>> makeViewOfAll() const;

  void copyStep(EntityId entity, Storage& target, bool notify) const;
  void cloneInto(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const;
  EntityId findOrCreateCloneTarget(EntityId source, Storage& target, EntityId parent) const;
  // cloneInto for a target that takes whole records (an overlay): the same result, with one step
  // per entity instead of one call per lookup and component.
  void cloneRecordsInto(EntityId entity, RecordCloneTarget& target, EntityId targetEntity) const;
  void cloneChildRecordsInto(EntityId entity, RecordCloneTarget& target, EntityId targetEntity) const;

  DenseMap<EntityTypeKey, EntitySet, EntityTypeKeyHash> m_typedSets;
  DenseMap<EntityId, EntityData> m_entities;
  DenseMap<EntityTypeKey, IndexMap, EntityTypeKeyHash> m_indexKeys;
  // Used where entities are made in a row under one parent (createWithComponents, the scratch
  // storage's createChildWith).
  SiblingTableHints m_siblingHints;
  EntityIdCounter* m_idCounter;
  mutable Lock m_lock{LockRank::kStorage, "BasicStorage::m_lock"};
};

extern template class BasicStorage<StorageSignalProvider, CriticalSection>;
extern template class BasicStorage<DummyStorageSignalProvider, DummyCriticalSection>;

}  // namespace fyrne::detail
