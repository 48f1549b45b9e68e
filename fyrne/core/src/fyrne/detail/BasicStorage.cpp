/*
 * Keeps a tree of entities with typed components and publishes signals about changes. Three tables
 * have to agree: m_entities maps an id to its parent and components, m_typedSets maps (parent,
 * type) to the children carrying the type, with type 0 meaning all children, and m_indexKeys maps
 * (parent, type) to the keys of keyed components and their entities. A typical change takes
 * m_lock, checks its input, updates the tables through shared helpers and publishes under the
 * lock. Subscribers may call back in, so records are looked up again after a signal. Views,
 * visits, copies and clones read the same tables.
 */
#include "fyrne/detail/BasicStorage.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/RecordCloneTarget.h"
#include "fyrne/detail/StorageRegistry.h"
#include "fyrne/detail/VisitParts.h"

namespace fyrne::detail {
namespace {

// How many children ahead a clone looks up records, and how many it looks up at once.
constexpr std::size_t kCloneAhead = 8;
constexpr std::size_t kCloneWindow = 64;

// Entities carry few components: the list stays on the stack.
using TypeList = boost::container::small_vector<TypeId, 8>;

// A copy of the ids, so that a loop which publishes signals does not walk a component list that a
// subscriber may be changing.
TypeList typesOf(const EntityData& entData) {
  TypeList types;
  types.reserve(entData.components.size());
  for (const EntityData::Slot& slot : entData.components) {
    types.push_back(slot.type);
  }
  return types;
}

// Components of these types have their index field's value entered in m_indexKeys, where it must
// be unique among the children of one parent.
bool isKeyed(const TypeInfo& type) { return type.indexMode == 1; }

// The index key of a component of a keyed type.
Any readKey(const ComponentData<>& compData) { return compData.type().indexField->functions->getter(*compData.data()); }

}  // namespace

// ---- views ------------------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
template <int Flavour>
class BasicStorage<SignalProvider, Lock>::BufferedEntityViewAdapter final : public StorageViewAdapter<Flavour> {
public:
  using IteratorAdapter = typename StorageViewAdapter<Flavour>::IteratorAdapter;

  // Points into the view's own id list and origin handle, so an iterator must not outlive its
  // view. At the end advance() stays put, current() gives null and get() gives a handle for entity
  // 0.
  class Iterator final : public IteratorAdapter {
  public:
    Iterator(const EntityId* position, const EntityId* end, const BasicEntityHandle<0>* origin)
        : m_position(position), m_end(end), m_origin(origin) {}

    void advance() override {
      if (m_position != m_end) {
        ++m_position;
      }
    }
    const EntityId* current() const override { return m_position != m_end ? m_position : nullptr; }
    BasicEntityHandle<0> get() const override {
      return BasicEntityHandle<0>(m_position != m_end ? *m_position : EntityId{0}, *m_origin);
    }
    std::unique_ptr<IteratorAdapter> clone() const override { return std::make_unique<Iterator>(*this); }

  private:
    const EntityId* m_position;
    const EntityId* m_end;
    const BasicEntityHandle<0>* m_origin;
  };

  // The children in one child set.
  BufferedEntityViewAdapter(const EntitySet& entitySet, BasicEntityHandle<0> origin)
      : m_entities(entitySet.begin(), entitySet.end()), m_origin(std::move(origin)) {
    FYRNE_ASSERT(entitySet.size() == m_entities.size());
  }
  // Ids gathered by the storage.
  BufferedEntityViewAdapter(std::vector<EntityId> entities, BasicEntityHandle<0> origin)
      : m_entities(std::move(entities)), m_origin(std::move(origin)) {}

  std::size_t size() const override { return m_entities.size(); }
  bool empty() const override { return m_entities.empty(); }
  std::unique_ptr<IteratorAdapter> begin() const override {
    return std::make_unique<Iterator>(m_entities.data(), m_entities.data() + m_entities.size(), &m_origin);
  }
  std::unique_ptr<IteratorAdapter> end() const override {
    const EntityId* end = m_entities.data() + m_entities.size();
    return std::make_unique<Iterator>(end, end, &m_origin);
  }

private:
  // The ids as they were when the view was made. Later changes to the storage do not show, so an
  // id may belong to an entity that is gone by the time it is read.
  std::vector<EntityId> m_entities;
  // Entity 0 of the storage the view was made from: handles are built from it without
  // touching the storage, which may be gone by then.
  BasicEntityHandle<0> m_origin;
};

// ---- construction -----------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
BasicStorage<SignalProvider, Lock>::BasicStorage(EntityIdCounter* idCounter) : m_idCounter(idCounter) {
  FYRNE_ASSERT(idCounter != nullptr);
  // Made now, so that the thread's registry outlives the storage even when the storage is a
  // thread-local object itself.
  StorageRegistry::instance();
}

// The destroyed signal goes out first, under the lock and with the tables intact, so that
// subscribers can drop their pointers to this storage. The inner block releases the lock before
// the members, m_lock among them, are destroyed.
template <typename SignalProvider, typename Lock>
BasicStorage<SignalProvider, Lock>::~BasicStorage() {
  {
    std::lock_guard guard(m_lock);
    this->emitStorageDestroyed();
  }
  StorageRegistry::instance().setSuccessor(generation(), nullptr);
}

// ---- entities and tree ------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
EntityData* BasicStorage<SignalProvider, Lock>::findEntity(EntityId entity) {
  auto it = m_entities.find(entity);
  return it != m_entities.end() ? &it->second : nullptr;
}

template <typename SignalProvider, typename Lock>
const EntityData* BasicStorage<SignalProvider, Lock>::findEntity(EntityId entity) const {
  auto it = m_entities.find(entity);
  return it != m_entities.end() ? &it->second : nullptr;
}

// Both signal calls precede the erasing, so subscribers can still read what is about to go. The id
// counter is left alone: entities created afterwards get fresh ids and not those of the erased
// ones.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::clear() {
  std::lock_guard guard(m_lock);
  this->emitCleared();
  this->emitRemovedForEveryEntityKey();
  m_entities.clear();
  m_typedSets.clear();
  m_indexKeys.clear();
}

// A new entity starts without components under the root, as a member of the (0, 0) set. With the
// counter at 7 it becomes entity 7 and the counter moves to 8; fetch_add keeps ids distinct when
// several storages share one counter.
template <typename SignalProvider, typename Lock>
EntityId BasicStorage<SignalProvider, Lock>::create() {
  std::lock_guard guard(m_lock);
  const EntityId entity{m_idCounter->fetch_add(1)};
  m_entities.try_emplace(entity);
  m_typedSets[EntityTypeKey{}].insert(entity);
  this->emitEntityAdded(EntityId{0}, entity);
  return entity;
}

// Returns how many entities went, descendants included, and 0 when the id is unknown.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::destroy(EntityId entity) {
  std::lock_guard guard(m_lock);
  if (!m_entities.contains(entity)) {
    return 0;
  }
  return destroyEntity(entity);
}

// Entity 0 gives 0, so the top-level entities cannot be wiped by this call. The entity itself
// stays, and deeper descendants count in the result.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::destroyChildren(EntityId entity) {
  if (entity == EntityId{0}) {
    return 0;
  }
  std::lock_guard guard(m_lock);
  if (!m_typedSets.contains(EntityTypeKey{entity, TypeId{0}})) {
    return 0;
  }
  return destroyDescendants(entity);
}

// The caller holds the lock. The loop runs until the child set is empty, so children that a
// subscriber adds meanwhile are destroyed too. The result counts whole subtrees: a child with two
// children of its own adds 3.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::destroyDescendants(EntityId entity) {
  unsigned long long destroyed = 0;
  const EntityTypeKey children{entity, TypeId{0}};
  for (;;) {
    // Looked up afresh each time: subscribers may change the tables meanwhile. Erasing the
    // first member moves the last one to the front, so children go c1, cN, cN-1, ...
    auto it = m_typedSets.find(children);
    if (it == m_typedSets.end() || it->second.empty()) {
      break;
    }
    const EntityId child = *it->second.begin();
    // An id without a record is dropped from the set here; left in, it would be the first member
    // again on the next round and the loop would not end.
    if (!m_entities.contains(child)) {
      it->second.erase(child);
      continue;
    }
    destroyed += destroyEntity(child);
  }
  m_typedSets.erase(children);
  return destroyed;
}

// Works bottom up: descendants first, then the components one by one, then the entity. A signal
// may run code that changes or destroys this entity, hence the fresh findEntity() after each one.
// When a subscriber has destroyed it already, that nested call has counted it, and the result here
// holds the descendants alone.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::destroyEntity(EntityId entity) {
  const unsigned long long descendants = destroyDescendants(entity);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return descendants;  // a subscriber destroyed it while its children went
  }
  for (TypeId type : typesOf(*entData)) {
    entData = findEntity(entity);
    if (entData == nullptr) {
      return descendants;
    }
    if (!entData->has(type)) {
      continue;
    }
    // Published while the component is still stored, then it leaves.
    this->emitRemoved(entData->parent, entity, type);
    if (EntityData* current = findEntity(entity); current != nullptr && current->has(type)) {
      eraseComponent(entity, type);
    }
  }
  entData = findEntity(entity);
  if (entData == nullptr) {
    return descendants;
  }
  // The entity is still in the table and in its parent's child set at this point, so subscribers
  // can still ask for its parent.
  this->emitEntityRemoved(entData->parent, entity);
  entData = findEntity(entity);
  if (entData == nullptr) {
    return descendants;
  }
  // Components a subscriber added meanwhile leave with the entity.
  for (TypeId type : typesOf(*entData)) {
    // These leave without a remove signal; eraseComponent() still clears their index keys and set
    // entries.
    eraseComponent(entity, type);
  }
  // The parent is read again because a subscriber may have moved the entity since the first
  // lookup.
  eraseFromSet(EntityTypeKey{findEntity(entity)->parent, TypeId{0}}, entity);
  m_entities.erase(entity);
  return descendants + 1;
}

// Parent 0 moves the entity to the top level. The refusals come before the first table write, so a
// failed call changes nothing, and naming the current parent succeeds without a signal. The cycle
// test climbs from the new parent: with A above B above C, moving A under C meets B, then A, and
// is refused.
template <typename SignalProvider, typename Lock>
Result<Nothing> BasicStorage<SignalProvider, Lock>::setParent(EntityId entity, EntityId parent) {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || (parent != EntityId{0} && !m_entities.contains(parent))) {
    return Error("Entity or parent not found");
  }
  if (entity == parent) {
    return Error("Can not parent entity to itself");
  }
  const EntityId oldParent = entData->parent;
  if (oldParent == parent) {
    return Nothing{};
  }
  if (hasAncestorUnlocked(parent, entity)) {
    return Error("Reparenting would cause cycle");
  }
  // Checked before anything moves: a collision found during the move could not be undone.
  if (hasKeyCollision(*entData, parent)) {
    return Error("Index key collision");
  }
  reparent(entity, oldParent, parent, true);
  return Nothing{};
}

// Compares the entity's keyed components with the keys held under the new parent. The entity's own
// keys are filed under its old parent, so it cannot collide with itself as long as the two parents
// differ.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasKeyCollision(const EntityData& entData, EntityId parent) const {
  for (const auto& [component, type] : entData.components) {
    if (!isKeyed(component.type())) {
      continue;
    }
    auto map = m_indexKeys.find(EntityTypeKey{parent, type});
    if (map != m_indexKeys.end() && map->second.contains(readKey(component))) {
      return true;
    }
  }
  return false;
}

// The caller holds the lock and has ruled out key collisions, since one found here is met by an
// assertion halfway through the move. Sets and index maps are filed by direct parent, so the rest
// of the subtree needs no change: descendants keep their own parent and follow along.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::reparent(EntityId entity, EntityId oldParent, EntityId newParent,
                                                  bool notify) {
  eraseFromSet(EntityTypeKey{oldParent, TypeId{0}}, entity);
  m_typedSets[EntityTypeKey{newParent, TypeId{0}}].insert(entity);

  EntityData& entData = m_entities.find(entity)->second;
  FYRNE_ASSERT(entData.parent == oldParent);
  for (const auto& [component, type] : entData.components) {
    const EntityTypeKey oldIdx{oldParent, type};
    FYRNE_ASSERT(m_typedSets.contains(oldIdx));
    // The key leaves the old parent's map here and enters the new parent's map below, which keeps
    // one entry per keyed component.
    removeIndexKey(oldIdx, component);
    eraseFromSet(oldIdx, entity);
    m_typedSets[EntityTypeKey{newParent, type}].insert(entity);
    const bool noKeyCollision = addIndexKey(EntityTypeKey{newParent, type}, entity, component);
    FYRNE_ASSERT(noKeyCollision);
  }
  entData.parent = newParent;

  if (notify) {
    // Copied before the first signal: subscribers may alter the component list or the entity
    // table, after which entData must not be used. The tables are complete by now, so even the
    // removed signal finds the entity at its new place.
    const TypeList types = typesOf(entData);
    this->emitEntityRemoved(oldParent, entity);
    this->emitEntityAdded(newParent, entity);
    this->emitReparented(entity, TypeId{0}, oldParent, newParent);
    for (TypeId type : types) {
      this->emitReparented(entity, type, oldParent, newParent);
    }
  }
}

// 0 stands for both a top-level entity and an unknown id; contains() tells them apart.
template <typename SignalProvider, typename Lock>
EntityId BasicStorage<SignalProvider, Lock>::getParent(EntityId entity) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  return entData != nullptr ? entData->parent : EntityId{0};
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasAncestor(EntityId entity, EntityId ancestor) const {
  std::lock_guard guard(m_lock);
  return hasAncestorUnlocked(entity, ancestor);
}

// The caller holds the lock. The climb begins at the parent, so an entity is not its own ancestor,
// and an ancestor id without a record gives false.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasAncestorUnlocked(EntityId entity, EntityId ancestor) const {
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || !m_entities.contains(ancestor)) {
    return false;
  }
  // The walk ends at the root or at a parent that is not (yet) an entity; the step bound
  // keeps a tree that a faulty createWithId caller looped from hanging it.
  EntityId current = entData->parent;
  for (std::size_t steps = 0; current != EntityId{0} && steps <= m_entities.size(); ++steps) {
    if (current == ancestor) {
      return true;
    }
    const EntityData* parentData = findEntity(current);
    if (parentData == nullptr) {
      break;
    }
    current = parentData->parent;
  }
  return false;
}

template <typename SignalProvider, typename Lock>
Result<EntityId> BasicStorage<SignalProvider, Lock>::find(EntityId parent, TypeId type, const Any& key) const {
  std::lock_guard guard(m_lock);
  return findByKey(parent, type, key);
}

// The caller holds the lock. `lookup` points at the given key and moves to `converted` where a
// conversion was needed, so a key of the right type is not copied. setField() relies on the
// conversion to spot a collision when the new key is given in another type.
template <typename SignalProvider, typename Lock>
Result<EntityId> BasicStorage<SignalProvider, Lock>::findByKey(EntityId parent, TypeId type, const Any& key) const {
  auto map = m_indexKeys.find(EntityTypeKey{parent, type});
  if (map == m_indexKeys.end()) {
    return Error("Component not found");
  }
  const FieldInfo* indexField = TypeDb::instance().getType(type).indexField;
  if (indexField == nullptr || indexField->type == nullptr) {
    return Error("Component not found");
  }
  // A key of another type than the index field's is converted first; one that does not
  // convert (an empty Any) or holds no present value matches nothing.
  const TypeInfo& keyType = *indexField->type;
  Any converted;
  const Any* lookup = &key;
  if (!(key.type() == keyType) && !keyType.isAny()) {
    converted = key.convertTo(&keyType);
    lookup = &converted;
  }
  if (!lookup->hasValue()) {
    return Error("Component not found");
  }
  auto hit = map->second.find(*lookup);
  if (hit == map->second.end()) {
    return Error("Component not found");
  }
  return hit->second;
}

// Looks the key up as given, without the conversion that findByKey() does. 0 means that no child
// of the parent holds it.
template <typename SignalProvider, typename Lock>
EntityId BasicStorage<SignalProvider, Lock>::keyHolder(EntityId parent, TypeId type, const Any& key) const {
  auto map = m_indexKeys.find(EntityTypeKey{parent, type});
  if (map == m_indexKeys.end() || !key.hasValue()) {
    return EntityId{0};
  }
  auto hit = map->second.find(key);
  return hit != map->second.end() ? hit->second : EntityId{0};
}

// Type 0 gives the first child of any kind. The first member can change with removals, because
// erasing it moves the last one into its place: from 4, 5, 6 the removal of 4 leaves 6, 5, and 6
// is found next.
template <typename SignalProvider, typename Lock>
Result<EntityId> BasicStorage<SignalProvider, Lock>::find(EntityId parent, TypeId type) const {
  std::lock_guard guard(m_lock);
  auto it = m_typedSets.find(EntityTypeKey{parent, type});
  if (it == m_typedSets.end() || it->second.empty()) {
    return Error("Component not found");
  }
  return *it->second.begin();
}

template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::size() const {
  std::lock_guard guard(m_lock);
  return m_entities.size();
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::empty() const {
  std::lock_guard guard(m_lock);
  return m_entities.empty();
}

// Counts direct children and not deeper descendants; type 0 counts children whatever they carry.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::count(EntityId parent, TypeId type) const {
  std::lock_guard guard(m_lock);
  auto it = m_typedSets.find(EntityTypeKey{parent, type});
  return it != m_typedSets.end() ? it->second.size() : 0;
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::contains(EntityId entity) const {
  std::lock_guard guard(m_lock);
  return m_entities.contains(entity);
}

// Together with unlock() this lets callers hold the storage across several calls with
// std::lock_guard, as UpdateObserver does. The methods called meanwhile lock again on the same
// thread, so m_lock has to be re-entrant.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::lock() const {
  m_lock.lock();
}

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::unlock() const {
  m_lock.unlock();
}

template <typename SignalProvider, typename Lock>
EntityIdCounter* BasicStorage<SignalProvider, Lock>::getIdCounter() const {
  return m_idCounter;
}

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::raiseIdCounter(std::uint32_t minimum) {
  // An atomic maximum: a concurrent create() on a storage sharing the counter never receives
  // an id at or below `minimum - 1`, and the counter never goes down.
  std::uint32_t current = m_idCounter->load();
  // A failed exchange reloads `current`, so the loop ends as soon as the counter has reached the
  // minimum, whichever thread raised it. With the counter at 12, inserting entity 20 asks for 21
  // and the next create() yields 21; a counter at 30 is left as it is.
  while (current < minimum && !m_idCounter->compare_exchange_weak(current, minimum)) {
  }
}

// ---- views --------------------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
template <int Flavour>
std::shared_ptr<StorageViewAdapter<Flavour>> BasicStorage<SignalProvider, Lock>::makeView(EntityId parent,
                                                                                           TypeId type) const {
  std::lock_guard guard(m_lock);
  // Handles take a non-const storage, while making a view is a const operation; hence the cast.
  BasicEntityHandle<0> origin(EntityId{0}, const_cast<BasicStorage*>(this));
  auto it = m_typedSets.find(EntityTypeKey{parent, type});
  // A missing set gives an empty view and not a null pointer. UpdateObserver::collect() counts on
  // that and uses the result unchecked.
  if (it == m_typedSets.end()) {
    return std::make_shared<BufferedEntityViewAdapter<Flavour>>(std::vector<EntityId>{}, std::move(origin));
  }
  return std::make_shared<BufferedEntityViewAdapter<Flavour>>(it->second, std::move(origin));
}

// Takes in entities at any depth, in table order, which need not put parents before their
// children.
template <typename SignalProvider, typename Lock>
template <int Flavour>
std::shared_ptr<StorageViewAdapter<Flavour>> BasicStorage<SignalProvider, Lock>::makeViewOfAll() const {
  std::lock_guard guard(m_lock);
  std::vector<EntityId> entities;
  entities.reserve(m_entities.size());
  for (const auto& entry : m_entities) {
    entities.push_back(entry.first);
  }
  return std::make_shared<BufferedEntityViewAdapter<Flavour>>(
      std::move(entities), BasicEntityHandle<0>(EntityId{0}, const_cast<BasicStorage*>(this)));
}

template <typename SignalProvider, typename Lock>
std::shared_ptr<StorageViewAdapter<1>> BasicStorage<SignalProvider, Lock>::view(EntityId parent, TypeId type,
                                                                                 ViewFlavour<1>) const {
  return makeView<1>(parent, type);
}

template <typename SignalProvider, typename Lock>
std::shared_ptr<StorageViewAdapter<0>> BasicStorage<SignalProvider, Lock>::view(EntityId parent, TypeId type,
                                                                                 ViewFlavour<0>) const {
  return makeView<0>(parent, type);
}

template <typename SignalProvider, typename Lock>
std::shared_ptr<StorageViewAdapter<1>> BasicStorage<SignalProvider, Lock>::view(ViewFlavour<1>) const {
  return makeViewOfAll<1>();
}

template <typename SignalProvider, typename Lock>
std::shared_ptr<StorageViewAdapter<0>> BasicStorage<SignalProvider, Lock>::view(ViewFlavour<0>) const {
  return makeViewOfAll<0>();
}

namespace {

// How far a visit's pipeline looks ahead, in children.
constexpr std::size_t kVisitAhead = 16;

// Visits the records `nextRecord(EntityId&)` yields (null at the end). A pass over many
// children is bound by memory loads that depend on each other (record, component, value);
// software pipelining overlaps them: the record of the child kVisitAhead ahead is fetched and
// its components are prefetched, the values of the child half as far ahead are prefetched,
// and the visit finds everything in the cache.
template <typename NextRecord, typename Visit>
void visitPipelined(NextRecord&& nextRecord, std::span<const TypeId> reads, Visit& visit) {
  // The components are raw pointers into entity records: they hold as long as the tables stay
  // unchanged, so a visitor must not modify the storage during the pass. The array's fixed size is
  // why callers check reads.size() against kMaxVisitReads. A component the child lacks is passed
  // as null.
  struct Fetched {
    EntityId id{0};
    std::array<const ComponentData<>*, Storage::kMaxVisitReads> components{};
  };
  // The ring holds the current child and up to 15 after it. With 20 children, 0 to 15 are fetched
  // up front, the visits of 0 to 3 bring in 16 to 19, and the fetch after child 4 finds none and
  // clears `more`. The visits then go on until index reaches 20.
  std::array<Fetched, kVisitAhead> ring{};
  std::size_t fetched = 0;
  bool more = true;
  const auto fetch = [&] {
    EntityId id{0};
    const EntityData* entData = more ? nextRecord(id) : nullptr;
    if (entData == nullptr) {
      more = false;
      return;
    }
    Fetched& slot = ring[fetched % kVisitAhead];
    slot.id = id;
    for (std::size_t i = 0; i < reads.size(); ++i) {
      auto it = entData->find(reads[i]);
      slot.components[i] = it != entData->components.cend() ? &it->component : nullptr;
      if (slot.components[i] != nullptr) {
        // Both ends of the held Any: its type record pointer lies at the end, and an Any in a
        // shared block mostly straddles two cache lines.
        const auto* any = reinterpret_cast<const char*>(slot.components[i]->data());
        __builtin_prefetch(any);
        __builtin_prefetch(any + sizeof(Any) - 1);
      }
    }
    ++fetched;
  };
  const auto prefetchValues = [&](std::size_t index) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      if (const ComponentData<>* component = ring[index % kVisitAhead].components[i]) {
        component->data()->prefetch();
      }
    }
  };
  while (more && fetched < kVisitAhead) {
    fetch();
  }
  for (std::size_t index = 0; index < std::min(fetched, kVisitAhead / 2); ++index) {
    prefetchValues(index);
  }
  for (std::size_t index = 0; index < fetched; ++index) {
    // Near the end no child lies 8 places ahead; without the test, slots of children already
    // visited would be prefetched again.
    if (index + kVisitAhead / 2 < fetched) {
      prefetchValues(index + kVisitAhead / 2);
    }
    const Fetched& current = ring[index % kVisitAhead];
    visit(current.id, current.components.data());
    fetch();  // into the slot just visited
  }
}

}  // namespace

// Visits one of `parts` shares of the children. The bounds n * part / parts leave no gap and no
// overlap: 10 entries in 3 parts give 0 to 3, 3 to 6 and 6 to 10, each end excluded. Callers hold
// the lock for the whole pass. Children come in table order or in set order, depending on the
// branch taken, so a visitor cannot count on either.
template <typename SignalProvider, typename Lock>
template <typename Visit>
void BasicStorage<SignalProvider, Lock>::visitPart(const EntitySet& children, EntityId parent, TypeId type,
                                                   std::span<const TypeId> reads, std::size_t part, std::size_t parts,
                                                   Visit& visit) const {
  const std::size_t count = children.size();
  // When the children are a good share of all entities, one sequential walk over the entity
  // table finds their records sooner than a hash lookup per child, whose loads are scattered.
  if (count * 4 >= m_entities.size()) {
    const std::size_t size = m_entities.size();
    auto entry = m_entities.begin() + static_cast<std::ptrdiff_t>(size * part / parts);
    const auto end = m_entities.begin() + static_cast<std::ptrdiff_t>(size * (part + 1) / parts);
    visitPipelined(
        [&](EntityId& id) -> const EntityData* {
          for (; entry != end; ++entry) {
            const EntityData& entData = entry->second;
            if (entData.parent == parent && (type == TypeId{0} || entData.has(type))) {
              id = entry->first;
              // Advanced by hand, because returning skips the loop's own increment and the next
              // call would find the same child again.
              ++entry;
              return &entData;
            }
          }
          return nullptr;
        },
        reads, visit);
    return;
  }
  const auto first = children.begin();
  std::size_t position = count * part / parts;
  const std::size_t stop = count * (part + 1) / parts;
  visitPipelined(
      [&](EntityId& id) -> const EntityData* {
        if (position >= stop) {
          return nullptr;
        }
        // The bucket of a child one pipeline length ahead is loaded meanwhile.
        if (position + kVisitAhead < stop) {
          m_entities.prefetch(first[static_cast<std::ptrdiff_t>(position + kVisitAhead)]);
        }
        id = first[static_cast<std::ptrdiff_t>(position++)];
        const EntityData* entData = findEntity(id);
        FYRNE_ASSERT(entData != nullptr);
        return entData;
      },
      reads, visit);
}

// Runs the pass as part 0 of 1, with the lock held while the visitor is called. The lock does not
// stop the visitor itself, on the same thread, from changing the tables, so leaving them alone is
// the visitor's duty.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::visitChildren(EntityId parent, TypeId type, std::span<const TypeId> reads,
                                                       ChildVisitor visit) const {
  FYRNE_ASSERT(reads.size() <= kMaxVisitReads);
  std::lock_guard guard(m_lock);
  if (auto set = m_typedSets.find(EntityTypeKey{parent, type}); set != m_typedSets.end()) {
    visitPart(set->second, parent, type, reads, 0, 1, visit);
  }
}

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::visitChildrenInParts(EntityId parent, TypeId type,
                                                              std::span<const TypeId> reads, std::size_t parts,
                                                              PartVisitor visit) const {
  FYRNE_ASSERT(reads.size() <= kMaxVisitReads);
  // Held for the whole pass: the workers read the tables while no writer can run.
  std::lock_guard guard(m_lock);
  auto set = m_typedSets.find(EntityTypeKey{parent, type});
  if (set == m_typedSets.end()) {
    return;
  }
  const EntitySet& children = set->second;
  const std::size_t count = visitPartCount(children.size(), parts);
  const auto visitOne = [&](std::size_t part) {
    auto forward = [&visit, part](EntityId id, const ComponentData<>* const* components) {
      visit(part, id, components);
    };
    visitPart(children, parent, type, reads, part, count, forward);
  };
  if (count == 1) {
    visitOne(0);
    return;
  }
  // The delegate keeps the address of visitOne, a local object, so it must not be called after
  // this function has returned. The visitor may be called by several workers at once and gets the
  // part number to keep their results apart.
  Delegate<void(std::size_t)> visitPartOf;
  visitPartOf.connect(
      [](const void* payload, std::size_t part) { (*static_cast<const decltype(visitOne)*>(payload))(part); },
      &visitOne);
  runVisitParts(count, visitPartOf);
}

// ---- index keys ---------------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::addIndexKey(EntityTypeKey index, EntityId entity,
                                                     const ComponentData<>& compData) {
  // A type without a tracked key has nothing to collide with, hence true.
  if (!isKeyed(compData.type())) {
    return true;
  }
  FYRNE_ASSERT(compData.type().indexField != nullptr);
  FYRNE_ASSERT(compData.type().indexField->functions->getter != nullptr);
  // try_emplace leaves an existing entry alone: false means that the key is taken, and the map is
  // unchanged. Callers therefore add the key before they store the component and have nothing to
  // undo on a collision.
  return m_indexKeys[index].try_emplace(readKey(compData), entity).second;
}

// The key is read from the component's present value, so this must run before that value is
// replaced or erased. Afterwards the old key could no longer be worked out, and its entry would
// keep siblings from using it.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::removeIndexKey(EntityTypeKey index, const ComponentData<>& compData) {
  if (!isKeyed(compData.type())) {
    return;
  }
  FYRNE_ASSERT(compData.type().indexField != nullptr);
  FYRNE_ASSERT(compData.type().indexField->functions->getter != nullptr);
  const Any key = readKey(compData);
  IndexMap& map = m_indexKeys[index];
  FYRNE_ASSERT(map.contains(key));
  map.erase(key);
}

// Moves an entity's entry from its old key to the new one, before the component itself is
// replaced. False means that a sibling holds the new key, and nothing has changed then. With
// entity 5 under key a and entity 6 under b, giving 5 the key b finds 6 and fails, while c erases
// a and files 5 under c.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::updateIndexKey(EntityTypeKey index, EntityId entity,
                                                        const ComponentData<>& oldCompData,
                                                        const ComponentData<>& newCompData) {
  if (!isKeyed(newCompData.type())) {
    return true;
  }
  FYRNE_ASSERT(newCompData.type().indexField != nullptr);
  FYRNE_ASSERT(newCompData.type().indexField->functions->getter != nullptr);
  const FieldFunctions& field = *newCompData.type().indexField->functions;
  // Equal index fields settle the matter without building an Any; for a field without an equals
  // function, the map lookup below decides.
  if (field.equals != nullptr && field.equals(*oldCompData.data(), *newCompData.data())) {
    return true;
  }
  Any newKey = readKey(newCompData);
  IndexMap& map = m_indexKeys[index];
  if (auto taken = map.find(newKey); taken != map.end()) {
    // Taken by the entity itself: the key did not change after all.
    return taken->second == entity;
  }
  const Any oldKey = readKey(oldCompData);
  FYRNE_ASSERT(oldKey != newKey);
  {
    const Any& key = oldKey;
    FYRNE_ASSERT(map.contains(key));
  }
  map.erase(oldKey);
  map.try_emplace(std::move(newKey), entity);
  return true;
}

template <typename SignalProvider, typename Lock>
Result<Any> BasicStorage<SignalProvider, Lock>::getKey(EntityId entity, TypeId type) const {
  std::lock_guard guard(m_lock);
  return keyOf(entity, type);
}

// The caller holds the lock. The index field is read whatever the type's index mode, and a type
// without a readable one reports the entity id instead; findOrCreateCloneTarget() recognises that
// substitute by its type.
template <typename SignalProvider, typename Lock>
Result<Any> BasicStorage<SignalProvider, Lock>::keyOf(EntityId entity, TypeId type) const {
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  auto it = entData->find(type);
  if (it == entData->components.cend()) {
    return Error("Component not found");
  }
  const FieldInfo* indexField = it->component.type().indexField;
  if (indexField != nullptr && indexField->functions != nullptr && indexField->functions->getter != nullptr) {
    return indexField->functions->getter(*it->component.data());
  }
  return Any(entity);
}

// ---- components ---------------------------------------------------------------------------------

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::addComponent(EntityId entity, EntityId parent, const ComponentData<>& data) {
  // The caller has entered the index key already; this adds the component to the record and the
  // entity to the typed set, which must change together.
  findEntity(entity)->add(data);
  m_typedSets[EntityTypeKey{parent, data.type().id}].insert(entity);
}

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::eraseComponent(EntityId entity, TypeId type) {
  eraseComponent(*findEntity(entity), entity, type);
}

// The component must exist, as the iterator is used unchecked. Its key is read from the component
// and so leaves the index before the record is erased. No signal is sent here; callers that notify
// do so beforehand, while the component can still be read.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::eraseComponent(EntityData& entData, EntityId entity, TypeId type) {
  auto it = entData.find(type);
  const EntityTypeKey index{entData.parent, type};
  removeIndexKey(index, it->component);
  eraseFromSet(index, entity);
  entData.erase(type);
}

// The set stays in the table even when it becomes empty, which is why find() and the destroy loop
// test for empty() as well as for a missing set.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::eraseFromSet(EntityTypeKey index, EntityId entity) {
  if (auto it = m_typedSets.find(index); it != m_typedSets.end()) {
    it->second.erase(entity);
  }
}

// Fails instead of replacing when the type is already present. After the checks the index key is
// claimed first, because that step can still be refused, and the signal comes last, when the
// tables agree again.
template <typename SignalProvider, typename Lock>
Result<ComponentData<>> BasicStorage<SignalProvider, Lock>::assign(EntityId entity, const ComponentData<>& data) {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  const TypeId type = data.type().id;
  if (type == TypeId{0}) {
    return Error("Unknown type");
  }
  if (entData->has(type)) {
    return Error("Component of same type already assigned");
  }
  const EntityId parent = entData->parent;
  if (!addIndexKey(EntityTypeKey{parent, type}, entity, data)) {
    return Error("Index key collision");
  }
  addComponent(entity, parent, data);
  // Taken before the signal, since a subscriber may remove the component or the entity; the caller
  // still gets what was assigned.
  ComponentData<> stored = findEntity(entity)->find(type)->component;
  this->emitAssigned(parent, entity, type);
  return stored;
}

// Both branches end in one signal: assigned for a new component, updated for a replaced one.
template <typename SignalProvider, typename Lock>
Result<ComponentData<>> BasicStorage<SignalProvider, Lock>::assignOrUpdate(EntityId entity,
                                                                           const ComponentData<>& data) {
  std::lock_guard guard(m_lock);
  EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  const TypeId type = data.type().id;
  if (type == TypeId{0}) {
    return Error("Unknown type");
  }
  const EntityId parent = entData->parent;
  auto it = entData->find(type);
  if (it == entData->components.end()) {
    if (!addIndexKey(EntityTypeKey{parent, type}, entity, data)) {
      return Error("Index key collision");
    }
    addComponent(entity, parent, data);
    ComponentData<> stored = findEntity(entity)->find(type)->component;
    this->emitAssigned(parent, entity, type);
    return stored;
  }
  // Needs the old component to find the old key, so it runs before the overwrite. On a collision
  // the stored component remains as it was.
  if (!updateIndexKey(EntityTypeKey{parent, type}, entity, it->component, data)) {
    return Error("Index key collision");
  }
  it->component = data;
  ComponentData<> stored = it->component;
  this->emitUpdated(parent, entity, type);
  return stored;
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::update(EntityId entity, TypeId type, FieldId field) {
  // Publishes under the lock, like every other operation: subscribers and the tables they
  // touch are guarded by it.
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || !entData->has(type)) {
    return false;
  }
  this->emitFieldUpdated(entData->parent, entity, type, field);
  return true;
}

// Publishes a change that was made elsewhere; the stored value is not touched. Index keys are not
// renewed here either, so a new key has to go through setField() or assignOrUpdate().
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::update(EntityId entity, TypeId type) {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || !entData->has(type)) {
    return false;
  }
  this->emitUpdated(entData->parent, entity, type);
  return true;
}

// The signal goes out while the component can still be read. A subscriber may remove it itself, so
// it is looked up again before the erasing, and the result is true either way.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::remove(EntityId entity, TypeId type) {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || !entData->has(type)) {
    return false;
  }
  this->emitRemoved(entData->parent, entity, type);
  if (EntityData* current = findEntity(entity); current != nullptr && current->has(type)) {
    eraseComponent(*current, entity, type);
  }
  return true;
}

template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::removeFromChildren(EntityId parent, TypeId typeId) {
  FYRNE_ASSERT(typeId != TypeId{});
  std::lock_guard guard(m_lock);
  return removeFromChildrenUnlocked(parent, typeId);
}

// The caller holds the lock. The members are copied out of the set, because each erasure takes one
// from it. Parent 0 stands for the top-level entities and has no record to check.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::removeFromChildrenUnlocked(EntityId parent, TypeId typeId) {
  if (parent != EntityId{0} && !m_entities.contains(parent)) {
    return 0;
  }
  auto set = m_typedSets.find(EntityTypeKey{parent, typeId});
  if (set == m_typedSets.end()) {
    return 0;
  }
  return removeFromMembers(parent, {set->second.begin(), set->second.end()}, typeId);
}

// Each member is checked again, since a subscriber to an earlier removal may have destroyed it,
// moved it or taken the component. A component that a subscriber removes during its own signal is
// not counted.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::removeFromMembers(EntityId parent,
                                                                         const std::vector<EntityId>& members,
                                                                         TypeId typeId) {
  unsigned long long removed = 0;
  for (EntityId child : members) {
    const EntityData* entData = findEntity(child);
    if (entData == nullptr || entData->parent != parent || !entData->has(typeId)) {
      continue;
    }
    this->emitRemoved(parent, child, typeId);
    if (EntityData* current = findEntity(child); current != nullptr && current->has(typeId)) {
      eraseComponent(child, typeId);
      ++removed;
    }
  }
  return removed;
}

// Removes one type from the children that also carry another. With child 1 holding A and B, 2
// holding A and 3 holding B, requiring A and removing B looks at 1 and 2, erases B from 1 and
// returns 1. The required type stays in place.
template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::removeFromChildren(EntityId parent, TypeId requiredTypeId,
                                                                          TypeId typeIdToRemove) {
  if (requiredTypeId == typeIdToRemove) {
    return removeFromChildren(parent, requiredTypeId);
  }
  FYRNE_ASSERT(requiredTypeId != TypeId{} && typeIdToRemove != TypeId{});
  std::lock_guard guard(m_lock);
  if (parent != EntityId{0} && !m_entities.contains(parent)) {
    return 0;
  }
  auto required = m_typedSets.find(EntityTypeKey{parent, requiredTypeId});
  if (required == m_typedSets.end() || !m_typedSets.contains(EntityTypeKey{parent, typeIdToRemove})) {
    return 0;
  }
  return removeFromMembers(parent, {required->second.begin(), required->second.end()}, typeIdToRemove);
}

// The getter runs on the stored value under the lock. A field with a non-zero id and a getter must
// have its ownerType set, as that is used unchecked.
template <typename SignalProvider, typename Lock>
Result<Any> BasicStorage<SignalProvider, Lock>::getField(EntityId entity, const FieldInfo& field) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  if (field.id == FieldId{0}) {
    return Error("Field not found");
  }
  if (field.functions == nullptr || field.functions->getter == nullptr) {
    return Error("Field can not be read");
  }
  auto it = entData->find(field.ownerType->id);
  if (it == entData->components.cend()) {
    return Error("Component not found");
  }
  return field.functions->getter(*it->component.data());
}

template <typename SignalProvider, typename Lock>
Result<ComponentData<>> BasicStorage<SignalProvider, Lock>::get(EntityId entity, TypeId type) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  auto it = entData->find(type);
  if (it == entData->components.cend()) {
    return Error("Component not found");
  }
  return it->component;
}

// An existing component is returned without a signal. A new one is built by the type's factory and
// then follows the same steps as in assign(). For a keyed type this fails while a sibling holds
// the key that the factory's value starts with.
template <typename SignalProvider, typename Lock>
Result<ComponentData<>> BasicStorage<SignalProvider, Lock>::getOrAssign(EntityId entity, TypeId typeId) {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  if (auto it = entData->find(typeId); it != entData->components.cend()) {
    return it->component;
  }
  const TypeInfo& type = TypeDb::instance().getType(typeId);
  if (!type.isValid()) {
    return Error("Unknown type");
  }
  FYRNE_ASSERT(type.functions != nullptr);
  FYRNE_ASSERT(type.functions->factory != nullptr);
  ComponentData<> created(type.functions->factory());
  if (created.type().id != typeId) {
    return Error("Unknown type");  // a factory that yields no value of the type (the Any type)
  }
  const EntityId parent = findEntity(entity)->parent;
  if (!addIndexKey(EntityTypeKey{parent, typeId}, entity, created)) {
    return Error("Index key collision");
  }
  addComponent(entity, parent, created);
  this->emitAssigned(parent, entity, typeId);
  return created;
}

template <typename SignalProvider, typename Lock>
std::vector<TypeId> BasicStorage<SignalProvider, Lock>::getTypes(EntityId entity) const {
  std::lock_guard guard(m_lock);
  if (const EntityData* entData = findEntity(entity)) {
    std::vector<TypeId> types;
    types.reserve(entData->components.size());
    for (const EntityData::Slot& slot : entData->components) {
      types.push_back(slot.type);
    }
    return types;
  }
  return {};
}

// The value is moved out of the argument first, so it is used up on the failing paths too. A key
// field takes the longer branch, because its index entry has to follow the value; other fields are
// written and announced even when the value is the same as before. A refused write sends no
// signal.
template <typename SignalProvider, typename Lock>
Result<Nothing> BasicStorage<SignalProvider, Lock>::setField(EntityId entity, const FieldInfo& field, Any&& value) {
  Any consumed = std::move(value);
  if (field.id == FieldId{0}) {
    return Error("Invalid Field");
  }
  if (field.functions == nullptr || field.functions->setter == nullptr || field.isReadOnly) {
    return Error("Field can not be set");
  }
  // The value is stored as given: no field constraint runs here, also not the field's own.
  const auto write = field.functions->unconstrainedSetter;
  FYRNE_ASSERT(write != nullptr);
  std::lock_guard guard(m_lock);
  EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return Error("Entity not found");
  }
  const TypeId type = field.ownerType->id;
  auto it = entData->find(type);
  if (it == entData->components.end()) {
    return Error("Component not found");
  }
  const EntityId parent = entData->parent;
  // Compared by address: the branch is meant for the FieldInfo object that the type itself points
  // to. A copy of that object would take the other branch, which leaves the index alone.
  if (field.ownerType->indexField == &field && isKeyed(*field.ownerType)) {
    Result<Any> currentKey = keyOf(entity, type);
    // Setting the present key again succeeds without a write or a signal. Without this exit the
    // lookup below would find the entity itself and report a collision.
    if (currentKey && consumed.equals(*currentKey)) {
      return Nothing{};
    }
    if (findByKey(parent, type, consumed)) {
      return Error("Index key collision");
    }
    // From here on the order matters: detach the value from other holders so that the write does
    // not reach them, take out the old key while it can still be read, write, then enter the key
    // that is there now.
    it->component.own();
    const EntityTypeKey index{parent, type};
    removeIndexKey(index, it->component);
    const bool accepted = write(*it->component.data(), consumed);
    // The key of whatever the field now holds: the new one, or the old one after a refusal.
    const bool noKeyCollision = addIndexKey(index, entity, it->component);
    FYRNE_ASSERT(noKeyCollision);
    if (!accepted) {
      return Error("Field type mismatch");
    }
  } else {
    it->component.own();
    if (!write(*it->component.data(), consumed)) {
      return Error("Field type mismatch");
    }
  }
  this->emitFieldUpdated(parent, entity, type, field.id);
  return Nothing{};
}

template <typename SignalProvider, typename Lock>
unsigned long long BasicStorage<SignalProvider, Lock>::useCount(EntityId entity, TypeId type) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return 0;
  }
  auto it = entData->find(type);
  return it != entData->components.cend() ? static_cast<unsigned long long>(it->component.useCount()) : 0;
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::has(EntityId entity, TypeId type) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  return entData != nullptr && entData->has(type);
}

// No wanted types gives false, unlike hasOnly(), where an empty list matches an entity without
// components.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasAll(EntityId entity, const TypeSet& types) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || types.types.empty()) {
    return false;
  }
  // Both lists are ascending: one merge walk.
  auto own = entData->components.cbegin();
  // With own types 2, 5, 9 and wanted 5, 9, the walk skips 2, matches 5, then skips 5 and matches
  // 9. With wanted 5, 6 it moves on from 5 to 9, which is not 6, and gives false.
  for (TypeId wanted : types.types) {
    while (own != entData->components.cend() && own->type < wanted) {
      ++own;
    }
    if (own == entData->components.cend() || own->type != wanted) {
      return false;
    }
  }
  return true;
}

template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasAny(EntityId entity, const TypeSet& types) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return false;
  }
  return std::any_of(entData->components.cbegin(), entData->components.cend(),
                     [&](const EntityData::Slot& slot) { return types.has(slot.type); });
}

// Equal sizes and equal ids place by place mean the same set of types, because both lists are
// ascending.
template <typename SignalProvider, typename Lock>
bool BasicStorage<SignalProvider, Lock>::hasOnly(EntityId entity, const TypeSet& types) const {
  std::lock_guard guard(m_lock);
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr || entData->components.size() != types.types.size()) {
    return false;
  }
  return std::equal(entData->components.cbegin(), entData->components.cend(), types.types.cbegin(),
                    [](const EntityData::Slot& slot, TypeId type) { return slot.type == type; });
}

// ---- insertion, copy and clone ----------------------------------------------------------------

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::createWithId(EntityId entity, EntityId parent, bool notify) {
  // Inserts an entity under a given id, or moves it when it exists under another parent. Without
  // notify the parent may still be missing, so a child can arrive before its parent. Cycles are
  // not checked, and a key collision during the move hits the assertion in reparent(), so the
  // caller answers for both.
  FYRNE_ASSERT(entity != EntityId{0});
  std::lock_guard guard(m_lock);
  if constexpr (SignalProvider::kPublishes) {
    if (notify) {
      FYRNE_ASSERT(parent == EntityId{0} || m_entities.contains(parent));
    }
  }
  const EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    // Keeps create() from handing out this id later on.
    raiseIdCounter(static_cast<std::uint32_t>(entity) + 1);
    m_entities.try_emplace(entity).first->second.parent = parent;
    m_typedSets[EntityTypeKey{parent, TypeId{0}}].insert(entity);
    if (notify) {
      this->emitEntityAdded(parent, entity);
    }
  } else if (entData->parent != parent) {
    reparent(entity, entData->parent, parent, notify);
  }
}

// Adds or replaces a component. Unlike assignOrUpdate() it asserts that the entity exists, that
// the type is not 0 and that no key collides, where that method returns an error, so these are
// conditions for the caller to meet.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::insertComponent(EntityId entity, const ComponentData<>& data, bool notify) {
  std::lock_guard guard(m_lock);
  EntityData* found = findEntity(entity);
  FYRNE_ASSERT(found != nullptr);
  EntityData& entData = *found;
  const TypeId typeId = data.type().id;
  FYRNE_ASSERT(typeId != TypeId{});
  const EntityId parent = entData.parent;
  auto it = entData.find(typeId);
  if (it != entData.components.end()) {
    // With the same value object on both sides the key cannot differ, and there is no update to
    // announce.
    if (it->component.data() == data.data()) {
      return;  // already shares this very value
    }
    const bool noKeyCollision = updateIndexKey(EntityTypeKey{parent, typeId}, entity, it->component, data);
    FYRNE_ASSERT(noKeyCollision);
    it->component = data;
    if (notify) {
      this->emitUpdated(parent, entity, typeId);
    }
    return;
  }
  const bool noKeyCollision = addIndexKey(EntityTypeKey{parent, typeId}, entity, data);
  FYRNE_ASSERT(noKeyCollision);
  // The record found above: the index maps live apart from the entity table.
  entData.add(data);
  m_typedSets[EntityTypeKey{parent, typeId}].insert(entity);
  if (notify) {
    this->emitAssigned(parent, entity, typeId);
  }
}

// The local copy stays in hand for the whole call, even when `data` refers to a slot that changes
// meanwhile.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::putComponent(EntityId entity, const ComponentData<>& data, bool notify) {
  const ComponentData<> own(data);
  insertComponent(entity, own, notify);
}

// For callers that know the component is there; get() reports a missing one as an error instead.
template <typename SignalProvider, typename Lock>
ComponentData<> BasicStorage<SignalProvider, Lock>::getComponentRef(EntityId entity, TypeId type) const {
  std::lock_guard guard(m_lock);
  FYRNE_ASSERT(m_entities.contains(entity));
  const EntityData& entData = *findEntity(entity);
  auto it = entData.find(type);
  FYRNE_ASSERT(it != entData.cend());
  return it->component;
}

// Gives the stored component a value of its own, apart from other holders. No signal goes out, as
// the content remains the same, and an unknown entity or type is ignored.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::detachComponent(EntityId entity, TypeId type) {
  std::lock_guard guard(m_lock);
  EntityData* entData = findEntity(entity);
  if (entData == nullptr) {
    return;
  }
  if (auto it = entData->find(type); it != entData->components.end()) {
    it->component.own();
  }
}

// Copies a subtree under the same ids, and the whole tree for entity 0. The target must be another
// storage. This one stays locked for the whole copy, so other threads cannot change it halfway.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::copyTo(EntityId entity, Storage& target, bool notify) const {
  FYRNE_ASSERT(&target != this);
  std::lock_guard guard(m_lock);
  if (entity != EntityId{0} && !m_entities.contains(entity)) {
    return;
  }
  copyStep(entity, target, notify);
}

// An entity is written before its children, so the target knows a parent by the time a child names
// it. The first entity is the exception: its parent is not copied, so a target that publishes must
// hold it already when notify is set. Components that the target has and the source lacks are
// kept.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::copyStep(EntityId entity, Storage& target, bool notify) const {
  if (entity != EntityId{0}) {
    const EntityData& entData = *findEntity(entity);
    target.createWithId(entity, entData.parent, notify);
    for (const EntityData::Slot& slot : entData.components) {
      target.putComponent(entity, slot.component, notify);
    }
  }
  auto children = m_typedSets.find(EntityTypeKey{entity, TypeId{0}});
  if (children == m_typedSets.end()) {
    return;
  }
  // A list of its own, so that the walk does not run over the live set while the target's signals
  // call out.
  const std::vector<EntityId> members(children->second.begin(), children->second.end());
  for (EntityId child : members) {
    copyStep(child, target, notify);
  }
}

// Unlike copyTo(), this lets cloned children have ids of the target's own. Source 0 clones the
// top-level entities and what lies below them. Target 0 with a real source looks for a matching
// top-level entity or makes a new one. Both locks are taken in the order source, then target.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::cloneTo(EntityId entity, Storage& target, EntityId targetEntity,
                                                 bool notify) const {
  FYRNE_ASSERT(&target != this);
  std::lock_guard guard(m_lock);
  if (entity != EntityId{0} && !m_entities.contains(entity)) {
    return;
  }
  // A named target that does not exist yet is made as a top-level entity under that very id.
  if (targetEntity != EntityId{0} && !target.contains(targetEntity)) {
    target.createWithId(targetEntity, EntityId{0}, notify);
  }
  if (auto* records = dynamic_cast<RecordCloneTarget*>(&target)) {
    // The overlay's reference is locked once for the whole clone rather than once per child.
    std::lock_guard targetGuard(target);
    // The notify flag has no part in this path.
    cloneRecordsInto(entity, *records, targetEntity);
    return;
  }
  cloneInto(entity, target, targetEntity, notify);
}

// Handles the top entity, then hands its children to the recursion. Source 0 has no record, so its
// children are cloned directly under the given target.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::cloneRecordsInto(EntityId entity, RecordCloneTarget& target,
                                                          EntityId targetEntity) const {
  if (entity != EntityId{0}) {
    const EntityData& entData = *findEntity(entity);
    if (targetEntity == EntityId{0}) {
      targetEntity = target.cloneChild(EntityId{0}, entData, false);
    } else {
      target.putComponents(targetEntity, entData);
    }
  }
  cloneChildRecordsInto(entity, target, targetEntity);
}

// Goes down one level per call, and a child is cloned before its own children, so the target id
// they need is known. cloneTo() holds both locks.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::cloneChildRecordsInto(EntityId entity, RecordCloneTarget& target,
                                                               EntityId targetEntity) const {
  auto children = m_typedSets.find(EntityTypeKey{entity, TypeId{0}});
  if (children == m_typedSets.end() || children->second.empty()) {
    return;
  }
  // The records of a window of children are looked up first in a short loop, whose independent
  // loads overlap, instead of one lookup between the long steps of the clone. The source does
  // not change meanwhile.
  const std::size_t count = children->second.size();
  const auto members = children->second.begin();
  // Asked once, before the pass adds children there.
  const bool ownChildrenUnchanged = target.holdsNoChildOf(targetEntity);
  // Filled again for each window: 150 children are taken as 0 to 63, 64 to 127 and 128 to 149, and
  // index - start is the place within the window. The pointers lead into the source's entity table
  // and would dangle if it changed.
  std::array<const EntityData*, kCloneWindow> records{};
  for (std::size_t start = 0; start < count; start += kCloneWindow) {
    const std::size_t end = std::min(count, start + kCloneWindow);
    for (std::size_t index = start; index < end; ++index) {
      if (index + kCloneAhead < count) {
        m_entities.prefetch(members[static_cast<std::ptrdiff_t>(index + kCloneAhead)]);
      }
      records[index - start] = findEntity(members[static_cast<std::ptrdiff_t>(index)]);
    }
    // Done once, and after the first lookups, because the call needs the first child's record.
    if (start == 0) {
      target.reserveClone(targetEntity, count, *records.front());
    }
    for (std::size_t index = start; index < end; ++index) {
      const EntityId child = members[static_cast<std::ptrdiff_t>(index)];
      cloneChildRecordsInto(child, target,
                            target.cloneChild(targetEntity, *records[index - start], ownChildrenUnchanged));
    }
  }
}

// The general path, through the target's public interface. An entity matched by key is merged:
// source components replace those of the same type, and the others stay. Children are matched
// under their own target parent, so equal keys elsewhere in the tree do not mix.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::cloneInto(EntityId entity, Storage& target, EntityId targetEntity,
                                                   bool notify) const {
  if (entity != EntityId{0}) {
    if (targetEntity == EntityId{0}) {
      targetEntity = findOrCreateCloneTarget(entity, target, EntityId{0});
      FYRNE_ASSERT(targetEntity != EntityId{});
    }
    for (const EntityData::Slot& slot : findEntity(entity)->components) {
      target.putComponent(targetEntity, slot.component, notify);
    }
  }
  auto children = m_typedSets.find(EntityTypeKey{entity, TypeId{0}});
  if (children == m_typedSets.end()) {
    return;
  }
  const std::vector<EntityId> members(children->second.begin(), children->second.end());
  for (EntityId child : members) {
    const EntityId targetChild = findOrCreateCloneTarget(child, target, targetEntity);
    FYRNE_ASSERT(targetChild != EntityId{});
    cloneInto(child, target, targetChild, notify);
  }
}

// The caller holds the source's lock. For a source child with the key door, a child of the target
// parent that has this key for the same type is reused; without one a new entity is created.
template <typename SignalProvider, typename Lock>
EntityId BasicStorage<SignalProvider, Lock>::findOrCreateCloneTarget(EntityId source, Storage& target,
                                                                     EntityId parent) const {
  // The first keyed component, in TypeId order, whose key the target already has under the
  // parent decides the match; types without index field report the entity id and are skipped.
  for (const EntityData::Slot& slot : findEntity(source)->components) {
    const TypeId type = slot.type;
    Result<Any> key = keyOf(source, type);
    if (!key || key->empty() || key->is<EntityId>()) {
      continue;
    }
    if (Result<EntityId> found = target.find(parent, type, *key)) {
      return *found;
    }
  }
  // create() places the entity at the top level and setParent() then moves it. Having no
  // components and no children, it can neither collide nor close a cycle. The notify flag does not
  // reach these two calls.
  const EntityId created = target.create();
  if (parent != EntityId{0}) {
    (void)target.setParent(created, parent);
  }
  return created;
}

// Drops kTransient components, and whole entities that have nothing else; an entity without any
// components counts as one of those. It takes no lock, being limited to storages with
// DummyCriticalSection. Both lists are gathered first, because erasing would disturb the walk over
// m_entities.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::pruneFlaggedComponents()
  requires std::is_same_v<Lock, DummyCriticalSection>
{
  std::vector<EntityId> emptied;
  std::vector<std::pair<EntityId, TypeId>> flagged;
  for (const auto& [entity, entData] : m_entities) {
    std::size_t count = 0;
    for (const auto& [component, type] : entData.components) {
      if (component.type().hasFlag(TypeFlags::kTransient)) {
        flagged.emplace_back(entity, type);
        ++count;
      }
    }
    // Such an entity goes as a whole, so its entries are taken back off the list. With entity 4
    // holding a transient A and a lasting B, and entity 5 holding A alone, flagged ends as (4, A)
    // and emptied as 5.
    if (count == entData.components.size()) {
      emptied.push_back(entity);
      flagged.resize(flagged.size() - count);
    }
  }
  for (const auto& [entity, type] : flagged) {
    // Comes before the destructions, while each listed entity still has its record.
    eraseComponent(entity, type);
  }
  for (EntityId entity : emptied) {
    // An earlier destruction may have taken this one with its ancestor.
    if (m_entities.contains(entity)) {
      // Descendants go along, even those with lasting components.
      destroyEntity(entity);
    }
  }
}

// Adds a new entity with its components in one step, without signals and without a lock. The id
// must be unused, and a key collision is asserted, so the caller has to know that the record fits
// under the parent.
template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::createWithComponents(EntityId entity, EntityId parent,
                                                              const EntityData& record)
  requires std::is_same_v<Lock, DummyCriticalSection>
{
  FYRNE_ASSERT(entity != EntityId{0});
  raiseIdCounter(static_cast<std::uint32_t>(entity) + 1);
  auto [position, fresh] = m_entities.try_emplace(entity);
  FYRNE_ASSERT(fresh);
  EntityData& entData = position->second;
  entData.parent = parent;
  entData.components = record.components;
  hintedEntry(m_typedSets, EntityTypeKey{parent, TypeId{0}}, &m_siblingHints.children).insert(entity);
  for (std::size_t place = 0; place < entData.components.size(); ++place) {
    // The hints are kept by slot position, so siblings with the same component list use the same
    // hint for the same set and map.
    const EntityData::Slot& slot = entData.components[place];
    if (isKeyed(slot.component.type())) {
      const bool noKeyCollision =
          hintedEntry(m_indexKeys, EntityTypeKey{parent, slot.type}, m_siblingHints.indexKeysAt(place))
              .try_emplace(readKey(slot.component), entity)
              .second;
      FYRNE_ASSERT(noKeyCollision);
    }
    hintedEntry(m_typedSets, EntityTypeKey{parent, slot.type}, m_siblingHints.typedSetAt(place)).insert(entity);
  }
}

template <typename SignalProvider, typename Lock>
void BasicStorage<SignalProvider, Lock>::reserveChildren(EntityId parent, std::size_t children,
                                                         std::span<const TypeId> types)
  requires std::is_same_v<Lock, DummyCriticalSection>
{
  if (children == 0) {
    // Leaves before operator[] below would create empty sets for the parent.
    return;
  }
  reserveMore(m_entities, children);
  reserveMore(m_typedSets[EntityTypeKey{parent, TypeId{0}}], children);
  for (TypeId type : types) {
    reserveMore(m_typedSets[EntityTypeKey{parent, type}], children);
    // Other types have no index map to grow, and asking for one would create it.
    if (isKeyed(TypeDb::instance().getType(type))) {
      reserveMore(m_indexKeys[EntityTypeKey{parent, type}], children);
    }
  }
}

// Lists each held entity once, with a held parent ahead of its children. The first pass checks
// whether the table order already has this property and, if so, returns it as it is; otherwise
// chains of ancestors are placed top down.
template <typename SignalProvider, typename Lock>
std::vector<EntityId> BasicStorage<SignalProvider, Lock>::parentsFirst() const
  requires std::is_same_v<Lock, DummyCriticalSection>
{
  std::vector<EntityId> order;
  order.reserve(m_entities.size());
  // Mostly each entity's parent is not held here (an overlay staging changes of children it did
  // not create) or was added before it (a clone adds parents first): the table order is the
  // answer then. The table keeps its records in one array in table order, so a parent's record
  // lying before its child's says it comes first. Siblings share their parent, so one lookup
  // per run of siblings tells.
  EntityId placedParent{0};
  const bool ordered = std::all_of(m_entities.begin(), m_entities.end(), [&](const auto& entry) {
    const EntityId parent = entry.second.parent;
    if (parent == EntityId{0} || parent == placedParent) {
      return true;
    }
    // A parent outside this storage puts no demand on the order. Record addresses stand for table
    // positions here, and std::less gives pointers a total order, which the plain operator does
    // not promise.
    const EntityData* parentData = findEntity(parent);
    if (parentData != nullptr && !std::less<const EntityData*>{}(parentData, &entry.second)) {
      return false;
    }
    // Siblings later in the table lie after the parent as well.
    placedParent = parent;
    return true;
  });
  if (ordered) {
    for (const auto& entry : m_entities) {
      order.push_back(entry.first);
    }
    return order;
  }
  DenseSet<EntityId> placed;
  placed.reserve(m_entities.size());
  std::vector<EntityId> chain;
  for (const auto& [entity, entData] : m_entities) {
    if (placed.contains(entity)) {
      continue;
    }
    // Climb to the first ancestor already placed (or outside the storage), then place the chain
    // top down. The tree has no cycles, so the climb ends.
    chain.assign(1, entity);
    // With the table holding C under B, B under A, and then A, entity C climbs to B and A, and the
    // chain C, B, A is placed backwards as A, B, C. The later rounds for B and A find them placed
    // and skip them.
    for (EntityId current = entData.parent; current != EntityId{0} && !placed.contains(current);) {
      const EntityData* parentData = findEntity(current);
      if (parentData == nullptr) {
        break;
      }
      chain.push_back(current);
      current = parentData->parent;
    }
    for (auto up = chain.rbegin(); up != chain.rend(); ++up) {
      placed.insert(*up);
      order.push_back(*up);
    }
  }
  return order;
}

// The member definitions live in this source file, so these two instantiations are the ones that
// other code can link against. Members constrained to DummyCriticalSection exist in the second one
// alone.
template class BasicStorage<StorageSignalProvider, CriticalSection>;
template class BasicStorage<DummyStorageSignalProvider, DummyCriticalSection>;

}  // namespace fyrne::detail
