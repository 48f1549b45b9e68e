#include "fyrne/detail/StagingStorage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Hash.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/StorageRegistry.h"

namespace fyrne::detail {
namespace {

EntityIdCounter* counterOf(const Storage* reference) {
  FYRNE_ASSERT(reference != nullptr);
  EntityIdCounter* counter = reference->getIdCounter();
  FYRNE_ASSERT(counter != nullptr);
  return counter;
}

bool isKeyed(const TypeInfo& type) { return type.indexMode == 1 && type.indexField != nullptr; }

// How many entities ahead a commit's check prefetches what its key comparisons read, in three
// stages whose loads depend on each other: the records, then the component objects the records
// point to, then the values those point to.
constexpr std::size_t kCheckRecordsAhead = 12;
constexpr std::size_t kCheckComponentsAhead = 8;
constexpr std::size_t kCheckValuesAhead = 4;
// How many entities ahead a commit's writes prefetch the target's components they replace.
constexpr std::size_t kWriteAhead = 4;

// How many entities ahead a pass over many entities loads their records (their table slots
// twice as far ahead).
constexpr std::size_t kLookupAhead = 8;

// The main storage, whose records an overlay reads directly while it holds its lock.
using MainStorage = BasicStorage<StorageSignalProvider, CriticalSection>;

// From how many replaced values on a commit frees them on a thread of its own.
constexpr std::size_t kReleaseAsideMinimum = 1024;

// The index key a component carries; empty for a type without index key.
Any keyOfComponent(const ComponentData<>& data) {
  const TypeInfo& type = data.type();
  if (!isKeyed(type) || type.indexField->functions == nullptr || type.indexField->functions->getter == nullptr) {
    return Any();
  }
  return type.indexField->functions->getter(*data.data());
}

// The entries of a shadow table for the ids of `order`, null for an id without one. The table
// mostly lists them in the same order: it is walked alongside, with a lookup only where the two
// orders part.
template <typename Shadows>
std::vector<const typename Shadows::mapped_type*> shadowsInOrder(const Shadows& shadows,
                                                                 const std::vector<EntityId>& order) {
  std::vector<const typename Shadows::mapped_type*> found;
  found.reserve(order.size());
  auto next = shadows.begin();
  for (EntityId entity : order) {
    if (next == shadows.end() || next->first != entity) {
      next = shadows.find(entity);
    }
    if (next == shadows.end()) {
      found.push_back(nullptr);
      continue;
    }
    found.push_back(&next->second);
    ++next;
  }
  return found;
}

// One index-key slot of a storage: the key of a keyed type under a parent.
struct KeySlot {
  EntityId parent;
  TypeId type;
  Any key;

  friend bool operator==(const KeySlot& a, const KeySlot& b) {
    return a.parent == b.parent && a.type == b.type && a.key.equals(b.key);
  }
};

// Whether two components of a keyed type carry the same key; compared as field values where
// the field can, without reading the keys out.
bool sameKey(const TypeInfo& type, const ComponentData<>& a, const ComponentData<>& b) {
  const FieldFunctions* field = type.indexField->functions;
  if (field != nullptr && field->equals != nullptr) {
    return field->equals(*a.data(), *b.data());
  }
  return keyOfComponent(a).equals(keyOfComponent(b));
}

struct KeySlotHash {
  std::uint64_t operator()(const KeySlot& slot) const {
    return Hash<EntityId>{}(slot.parent) ^ (Hash<TypeId>{}(slot.type) * 31U) ^ slot.key.hash();
  }
};

}  // namespace

// ---- combined views -----------------------------------------------------------------------------

template <int Flavour>
class StagingStorage::CombinedEntityViewAdapter final : public StorageViewAdapter<Flavour> {
public:
  using IteratorAdapter = typename StorageViewAdapter<Flavour>::IteratorAdapter;

  class Iterator final : public IteratorAdapter {
  public:
    Iterator(std::unique_ptr<typename StorageViewAdapter<1>::IteratorAdapter> refIt,
             std::unique_ptr<typename StorageViewAdapter<1>::IteratorAdapter> refEnd,
             std::unique_ptr<IteratorAdapter> localIt, std::unique_ptr<IteratorAdapter> localEnd, bool inLocal,
             const StagingStorage* staging, TypeId type)
        : m_refIt(std::move(refIt)),
          m_refEnd(std::move(refEnd)),
          m_localIt(std::move(localIt)),
          m_localEnd(std::move(localEnd)),
          m_inLocal(inLocal),
          m_staging(staging),
          m_type(type) {
      if (!m_inLocal) {
        skipShadowed();
      }
    }

    void advance() override {
      if (m_inLocal) {
        m_localIt->advance();
        return;
      }
      m_refIt->advance();
      skipShadowed();
    }
    const EntityId* current() const override { return m_inLocal ? m_localIt->current() : m_refIt->current(); }
    BasicEntityHandle<0> get() const override {
      const EntityId* id = current();
      return BasicEntityHandle<0>(id != nullptr ? *id : EntityId{0}, const_cast<StagingStorage*>(m_staging));
    }
    std::unique_ptr<IteratorAdapter> clone() const override {
      return std::make_unique<Iterator>(m_refIt->clone(), m_refEnd->clone(), m_localIt->clone(), m_localEnd->clone(),
                                        m_inLocal, m_staging, m_type);
    }

  private:
    // Shadowed ids (for a partly shadowed one: when the view's type is staged) are the local
    // part's to report (or absent); the test runs now, so an id shadowed after the view was
    // made is yielded by neither part.
    void skipShadowed() {
      while (m_refIt->current() != nullptr && m_staging->hidesFromReference(*m_refIt->current(), m_type)) {
        m_refIt->advance();
      }
      if (m_refIt->current() == nullptr) {
        m_inLocal = true;
      }
    }

    std::unique_ptr<typename StorageViewAdapter<1>::IteratorAdapter> m_refIt;
    std::unique_ptr<typename StorageViewAdapter<1>::IteratorAdapter> m_refEnd;
    std::unique_ptr<IteratorAdapter> m_localIt;
    std::unique_ptr<IteratorAdapter> m_localEnd;
    bool m_inLocal;
    const StagingStorage* m_staging;
    TypeId m_type;
  };

  // A view of (parent, type) when `all` is false, of every entity otherwise.
  CombinedEntityViewAdapter(const StagingStorage* staging, EntityId parent, TypeId type, bool all)
      : m_staging(staging), m_type(type) {
    if (all) {
      m_local = staging->m_localStorage.view(ViewFlavour<Flavour>{});
      m_reference = staging->m_refStorage->view(ViewFlavour<1>{});
    } else {
      m_local = staging->m_localStorage.view(parent, type, ViewFlavour<Flavour>{});
      m_reference = staging->m_refStorage->view(parent, type, ViewFlavour<1>{});
    }
  }

  // Counted over the ids this view holds, so no second copy of the reference's ids is made.
  std::size_t size() const override {
    if (!m_size) {
      std::size_t total = m_local->size();
      for (auto it = m_reference->begin(); it->current() != nullptr; it->advance()) {
        if (!m_staging->hidesFromReference(*it->current(), m_type)) {
          ++total;
        }
      }
      m_size = total;
    }
    return *m_size;
  }
  bool empty() const override { return size() == 0; }
  std::unique_ptr<IteratorAdapter> begin() const override {
    return std::make_unique<Iterator>(m_reference->begin(), m_reference->end(), m_local->begin(), m_local->end(),
                                      false, m_staging, m_type);
  }
  std::unique_ptr<IteratorAdapter> end() const override {
    return std::make_unique<Iterator>(m_reference->end(), m_reference->end(), m_local->end(), m_local->end(), true,
                                      m_staging, m_type);
  }

private:
  const StagingStorage* m_staging;
  TypeId m_type;
  std::shared_ptr<StorageViewAdapter<Flavour>> m_local;
  std::shared_ptr<StorageViewAdapter<1>> m_reference;
  mutable std::optional<std::size_t> m_size;
};

// ---- construction -------------------------------------------------------------------------------

StagingStorage::StagingStorage(Storage* reference)
    : m_refStorage(reference),
      m_directRef(dynamic_cast<const BasicStorage<StorageSignalProvider, CriticalSection>*>(reference)),
      m_localStorage(counterOf(reference)) {}

StagingStorage::~StagingStorage() {
  if (m_releaser.joinable()) {
    m_releaser.join();
  }
  StorageRegistry::instance().setSuccessor(generation(), m_refStorage);
}

// ---- shadowing ----------------------------------------------------------------------------------

const Storage& StagingStorage::source(EntityId entity) const {
  return isShadowed(entity) ? static_cast<const Storage&>(m_localStorage) : *m_refStorage;
}

void StagingStorage::copyFromReference(EntityId entity, EntityId parent) {
  m_localStorage.createWithId(entity, parent, false);
  for (TypeId type : m_refStorage->getTypes(entity)) {
    Result<ComponentData<>> compDataRes = m_refStorage->get(entity, type);
    FYRNE_ASSERT(compDataRes);
    m_localStorage.putComponent(entity, *compDataRes, false);
  }
}

void StagingStorage::shadow(EntityId entity) {
  if (entity == EntityId{0}) {
    return;
  }
  std::lock_guard guard(*m_refStorage);
  auto [found, fresh] = m_shadows.try_emplace(entity);
  Shadow& shadowed = found->second;
  if (!fresh) {
    if (!shadowed.partial) {
      return;
    }
    // The types not staged yet come as the reference holds them now.
    if (m_localStorage.contains(entity) && m_refStorage->contains(entity)) {
      for (TypeId type : m_refStorage->getTypes(entity)) {
        if (std::find(shadowed.staged.begin(), shadowed.staged.end(), type) == shadowed.staged.end()) {
          m_localStorage.putComponent(entity, m_refStorage->getComponentRef(entity, type), false);
        }
      }
    }
    shadowed.partial = false;
    shadowed.staged.clear();
    return;
  }
  if (m_refStorage->contains(entity)) {
    shadowed.fromReference = true;
    copyFromReference(entity, m_refStorage->getParent(entity));
  }
}

void StagingStorage::stageType(EntityId entity, TypeId type) {
  if (entity == EntityId{0}) {
    return;
  }
  std::lock_guard guard(*m_refStorage);
  if (auto found = m_shadows.find(entity); found != m_shadows.end()) {
    Shadow& shadowed = found->second;
    if (!shadowed.partial || std::find(shadowed.staged.begin(), shadowed.staged.end(), type) != shadowed.staged.end()) {
      return;
    }
    shadowed.staged.push_back(type);
    if (m_localStorage.contains(entity) && m_refStorage->has(entity, type)) {
      m_localStorage.putComponent(entity, m_refStorage->getComponentRef(entity, type), false);
    }
    return;
  }
  // A reference entity staged for the first time: its parent and its component of the type
  // (if any) are all the overlay takes; the parent is 0 for a root-level or missing one.
  const EntityId parent = m_refStorage->getParent(entity);
  if (parent == EntityId{0} && !m_refStorage->contains(entity)) {
    shadow(entity);
    return;
  }
  Shadow& shadowed = m_shadows[entity];
  shadowed.partial = true;
  shadowed.fromReference = true;
  shadowed.staged.push_back(type);
  m_localStorage.createWithId(entity, parent, false);
  if (Result<ComponentData<>> current = m_refStorage->get(entity, type)) {
    m_localStorage.insertComponent(entity, *current, false);
  }
}

bool StagingStorage::ownsType(EntityId entity, TypeId type) const {
  auto found = m_shadows.find(entity);
  if (found == m_shadows.end()) {
    return false;
  }
  const Shadow& shadowed = found->second;
  return !shadowed.partial || std::find(shadowed.staged.begin(), shadowed.staged.end(), type) != shadowed.staged.end();
}

bool StagingStorage::isPartial(EntityId entity) const {
  auto found = m_shadows.find(entity);
  return found != m_shadows.end() && found->second.partial;
}

void StagingStorage::endPartialShadow(EntityId entity) {
  if (auto found = m_shadows.find(entity); found != m_shadows.end()) {
    found->second.partial = false;
    found->second.staged.clear();
  }
}

const StagingStorage::TypeList* StagingStorage::touchedTypes(EntityId entity) const {
  auto found = m_shadows.find(entity);
  return found != m_shadows.end() && !found->second.touched.empty() ? &found->second.touched : nullptr;
}

bool StagingStorage::wasMoved(EntityId entity) const {
  auto found = m_shadows.find(entity);
  return found != m_shadows.end() && found->second.moved;
}

std::vector<TypeId> StagingStorage::stagedTypes(EntityId entity) const {
  auto found = m_shadows.find(entity);
  if (found == m_shadows.end() || !found->second.partial) {
    return source(entity).getTypes(entity);
  }
  const TypeList& staged = found->second.staged;
  std::vector<TypeId> types = m_localStorage.getTypes(entity);
  if (!m_localStorage.contains(entity)) {
    return types;
  }
  for (TypeId type : m_refStorage->getTypes(entity)) {
    if (std::find(staged.begin(), staged.end(), type) == staged.end()) {
      types.push_back(type);
    }
  }
  std::sort(types.begin(), types.end());
  return types;
}

void StagingStorage::endPartialShadows(EntityId entity, bool withEntity) {
  if (withEntity) {
    endPartialShadow(entity);
  }
  std::vector<EntityId> pending{entity};
  while (!pending.empty()) {
    const EntityId next = pending.back();
    pending.pop_back();
    if (next != entity) {
      endPartialShadow(next);
    }
    const auto children = m_localStorage.view(next, TypeId{0}, ViewFlavour<1>{});
    for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
      pending.push_back(*it->current());
    }
  }
}

void StagingStorage::shadowDescendantsAsShells(EntityId entity) {
  std::lock_guard guard(*m_refStorage);
  const auto children = m_refStorage->view(entity, TypeId{0}, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    const EntityId child = *it->current();
    if (isShadowed(child)) {
      // Moved elsewhere (or destroyed) here: its subtree does not hang below the entity.
      if (!m_localStorage.contains(child) || m_localStorage.getParent(child) != entity) {
        continue;
      }
    } else {
      m_localStorage.createWithId(child, entity, false);
      m_shadows.try_emplace(child);
    }
    shadowDescendantsAsShells(child);
  }
}

void StagingStorage::markTouched(EntityId entity, TypeId type) {
  FYRNE_ASSERT(isShadowed(entity));
  TypeList& types = m_shadows[entity].touched;
  if (std::find(types.begin(), types.end(), type) == types.end()) {
    types.push_back(type);
  }
}

bool StagingStorage::isSkipped(TypeId type, bool skipNonSerialized) const {
  return skipNonSerialized && TypeDb::instance().getType(type).isTransient();
}

// ---- entities and tree --------------------------------------------------------------------------

void StagingStorage::clear() { forgetChanges(); }

void StagingStorage::forgetChanges() {
  m_shadows.clear();
  m_localStorage.clear();
}

EntityId StagingStorage::create() {
  const EntityId entity = m_localStorage.create();
  m_shadows.try_emplace(entity);
  return entity;
}

unsigned long long StagingStorage::destroy(EntityId entity) {
  if (entity == EntityId{0}) {
    return 0;
  }
  shadow(entity);
  if (!m_localStorage.contains(entity)) {
    return 0;
  }
  shadowDescendantsAsShells(entity);
  endPartialShadows(entity, true);
  return m_localStorage.destroy(entity);
}

unsigned long long StagingStorage::destroyChildren(EntityId entity) {
  if (entity == EntityId{0} || !contains(entity)) {
    return 0;
  }
  shadowDescendantsAsShells(entity);
  endPartialShadows(entity, false);
  return m_localStorage.destroyChildren(entity);
}

Result<Nothing> StagingStorage::setParent(EntityId entity, EntityId parent) {
  shadow(entity);
  if (!contains(entity) || (parent != EntityId{0} && !contains(parent))) {
    return Error("Entity or parent not found");
  }
  if (entity == parent) {
    return Error("Can not parent entity to itself");
  }
  if (getParent(entity) == parent) {
    return Nothing{};
  }
  if (hasAncestor(parent, entity)) {
    return Error("Reparenting would cause cycle");
  }
  // Keys are checked in the staged view: a sibling of the reference counts as much as one
  // of the overlay, and the local storage could not refuse the move itself.
  for (TypeId type : m_localStorage.getTypes(entity)) {
    const ComponentData<> component = m_localStorage.getComponentRef(entity, type);
    if (!isKeyed(component.type())) {
      continue;
    }
    if (Result<EntityId> holder = find(parent, type, keyOfComponent(component)); holder && *holder != entity) {
      return Error("Index key collision");
    }
  }
  m_shadows[entity].moved = true;
  m_localStorage.createWithId(entity, parent, false);
  return Nothing{};
}

EntityId StagingStorage::getParent(EntityId entity) const { return source(entity).getParent(entity); }

bool StagingStorage::hasAncestor(EntityId entity, EntityId ancestor) const {
  if (!contains(entity) || !contains(ancestor)) {
    return false;
  }
  EntityId current = getParent(entity);
  // Bounded like the storages' own walk, so a looped tree cannot hang it.
  const unsigned long long bound = size() + 1;
  for (unsigned long long steps = 0; current != EntityId{0} && steps <= bound; ++steps) {
    if (current == ancestor) {
      return true;
    }
    current = getParent(current);
  }
  return false;
}

Result<EntityId> StagingStorage::find(EntityId parent, TypeId type, const Any& key) const {
  if (Result<EntityId> local = m_localStorage.find(parent, type, key)) {
    return local;
  }
  Result<EntityId> found = m_refStorage->find(parent, type, key);
  // An entity whose type the overlay holds and that still matched would have been found locally.
  if (found && ownsType(*found, type)) {
    return Error("Component not found");
  }
  return found;
}

Result<EntityId> StagingStorage::find(EntityId parent, TypeId type) const {
  if (Result<EntityId> local = m_localStorage.find(parent, type)) {
    return local;
  }
  const auto children = m_refStorage->view(parent, type, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    if (!hidesFromReference(*it->current(), type)) {
      return *it->current();
    }
  }
  return Error("Component not found");
}

// ---- components ---------------------------------------------------------------------------------

Result<ComponentData<>> StagingStorage::assign(EntityId entity, const ComponentData<>& data) {
  if (!contains(entity)) {
    return Error("Entity not found");
  }
  const TypeId type = data.type().id;
  if (type == TypeId{0}) {
    return Error("Unknown type");
  }
  if (has(entity, type)) {
    return Error("Component of same type already assigned");
  }
  if (isKeyed(data.type())) {
    if (Result<EntityId> holder = find(getParent(entity), type, keyOfComponent(data)); holder && *holder != entity) {
      return Error("Index key collision");
    }
  }
  stageType(entity, type);
  Result<ComponentData<>> assigned = m_localStorage.assign(entity, data);
  if (assigned) {
    markTouched(entity, type);
  }
  return assigned;
}

Result<ComponentData<>> StagingStorage::assignOrUpdate(EntityId entity, const ComponentData<>& data) {
  if (!contains(entity)) {
    return Error("Entity not found");
  }
  const TypeId type = data.type().id;
  if (type == TypeId{0}) {
    return Error("Unknown type");
  }
  if (isKeyed(data.type())) {
    if (Result<EntityId> holder = find(getParent(entity), type, keyOfComponent(data)); holder && *holder != entity) {
      return Error("Index key collision");
    }
  }
  stageType(entity, type);
  Result<ComponentData<>> stored = m_localStorage.assignOrUpdate(entity, data);
  if (stored) {
    markTouched(entity, type);
  }
  return stored;
}

bool StagingStorage::update(EntityId entity, TypeId type, FieldId field) {
  stageType(entity, type);
  const bool updated = m_localStorage.update(entity, type, field);
  if (updated) {
    markTouched(entity, type);
  }
  return updated;
}

bool StagingStorage::update(EntityId entity, TypeId type) {
  stageType(entity, type);
  const bool updated = m_localStorage.update(entity, type);
  if (updated) {
    markTouched(entity, type);
  }
  return updated;
}

bool StagingStorage::remove(EntityId entity, TypeId type) {
  stageType(entity, type);
  const bool removed = m_localStorage.remove(entity, type);
  if (removed) {
    markTouched(entity, type);
  }
  return removed;
}

unsigned long long StagingStorage::removeFromChildren(EntityId parent, TypeId type) {
  FYRNE_ASSERT(type != TypeId{});
  return removeFromStagedChildren(parent, TypeId{0}, type);
}

unsigned long long StagingStorage::removeFromChildren(EntityId parent, TypeId required, TypeId removed) {
  FYRNE_ASSERT(required != TypeId{} && removed != TypeId{});
  return removeFromStagedChildren(parent, required, removed);
}

unsigned long long StagingStorage::removeFromStagedChildren(EntityId parent, TypeId required, TypeId removed) {
  if (parent != EntityId{0} && !contains(parent)) {
    return 0;
  }
  std::vector<EntityId> members;
  const auto children = view(parent, removed, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    members.push_back(*it->current());
  }
  unsigned long long count = 0;
  for (EntityId child : members) {
    if ((required == TypeId{0} || has(child, required)) && remove(child, removed)) {
      ++count;
    }
  }
  return count;
}

Result<Any> StagingStorage::getField(EntityId entity, const FieldInfo& field) const {
  if (field.ownerType == nullptr) {
    return source(entity).getField(entity, field);
  }
  return source(entity, field.ownerType->id).getField(entity, field);
}

Result<ComponentData<>> StagingStorage::get(EntityId entity, TypeId type) const {
  return source(entity, type).get(entity, type);
}

Result<ComponentData<>> StagingStorage::getOrAssign(EntityId entity, TypeId type) {
  if (!ownsType(entity, type)) {
    if (Result<ComponentData<>> existing = m_refStorage->get(entity, type)) {
      return existing;
    }
  }
  stageType(entity, type);
  const bool had = m_localStorage.has(entity, type);
  Result<ComponentData<>> result = m_localStorage.getOrAssign(entity, type);
  if (result && !had) {
    markTouched(entity, type);
  }
  return result;
}

std::vector<TypeId> StagingStorage::getTypes(EntityId entity) const { return stagedTypes(entity); }

Result<Any> StagingStorage::getKey(EntityId entity, TypeId type) const {
  return source(entity, type).getKey(entity, type);
}

Result<Nothing> StagingStorage::setField(EntityId entity, const FieldInfo& field, Any&& value) {
  Any consumed = std::move(value);
  const TypeInfo* owner = field.ownerType;
  if (owner != nullptr) {
    stageType(entity, owner->id);
  } else {
    shadow(entity);
  }
  if (owner != nullptr && owner->indexField == &field && isKeyed(*owner) && m_localStorage.has(entity, owner->id)) {
    Result<Any> currentKey = m_localStorage.getKey(entity, owner->id);
    if (currentKey && consumed.equals(*currentKey)) {
      return Nothing{};
    }
    if (find(getParent(entity), owner->id, consumed)) {
      return Error("Index key collision");
    }
  }
  Result<Nothing> result = m_localStorage.setField(entity, field, std::move(consumed));
  if (result && owner != nullptr) {
    markTouched(entity, owner->id);
  }
  return result;
}

unsigned long long StagingStorage::size() const {
  std::lock_guard guard(*m_refStorage);
  unsigned long long total = m_refStorage->size() + m_localStorage.size();
  for (const auto& [id, shadowed] : m_shadows) {
    if (m_refStorage->contains(id)) {
      --total;
    }
  }
  return total;
}

bool StagingStorage::empty() const { return size() == 0; }

unsigned long long StagingStorage::count(EntityId parent, TypeId type) const {
  std::lock_guard guard(*m_refStorage);
  unsigned long long total = m_localStorage.count(parent, type);
  const auto children = m_refStorage->view(parent, type, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    if (!hidesFromReference(*it->current(), type)) {
      ++total;
    }
  }
  return total;
}

unsigned long long StagingStorage::useCount(EntityId entity, TypeId type) const {
  return source(entity, type).useCount(entity, type);
}

bool StagingStorage::contains(EntityId entity) const { return source(entity).contains(entity); }

bool StagingStorage::has(EntityId entity, TypeId type) const { return source(entity, type).has(entity, type); }

bool StagingStorage::hasAll(EntityId entity, const TypeSet& types) const {
  if (!isPartial(entity)) {
    return source(entity).hasAll(entity, types);
  }
  return contains(entity) && !types.types.empty() &&
         std::all_of(types.types.begin(), types.types.end(), [&](TypeId type) { return has(entity, type); });
}

bool StagingStorage::hasAny(EntityId entity, const TypeSet& types) const {
  if (!isPartial(entity)) {
    return source(entity).hasAny(entity, types);
  }
  return std::any_of(types.types.begin(), types.types.end(), [&](TypeId type) { return has(entity, type); });
}

bool StagingStorage::hasOnly(EntityId entity, const TypeSet& types) const {
  if (!isPartial(entity)) {
    return source(entity).hasOnly(entity, types);
  }
  const std::vector<TypeId> own = stagedTypes(entity);
  return contains(entity) && std::equal(own.begin(), own.end(), types.types.begin(), types.types.end());
}

std::shared_ptr<StorageViewAdapter<1>> StagingStorage::view(EntityId parent, TypeId type, ViewFlavour<1>) const {
  return std::make_shared<CombinedEntityViewAdapter<1>>(this, parent, type, false);
}

std::shared_ptr<StorageViewAdapter<0>> StagingStorage::view(EntityId parent, TypeId type, ViewFlavour<0>) const {
  return std::make_shared<CombinedEntityViewAdapter<0>>(this, parent, type, false);
}

std::shared_ptr<StorageViewAdapter<1>> StagingStorage::view(ViewFlavour<1>) const {
  return std::make_shared<CombinedEntityViewAdapter<1>>(this, EntityId{0}, TypeId{0}, true);
}

std::shared_ptr<StorageViewAdapter<0>> StagingStorage::view(ViewFlavour<0>) const {
  return std::make_shared<CombinedEntityViewAdapter<0>>(this, EntityId{0}, TypeId{0}, true);
}

void StagingStorage::visitChildren(EntityId parent, TypeId type, std::span<const TypeId> reads,
                                   ChildVisitor visit) const {
  FYRNE_ASSERT(reads.size() <= kMaxVisitReads);
  std::lock_guard guard(*m_refStorage);
  // A partly shadowed child, whose `components` were read from `given`: each type comes from
  // the storage that decides it. Copies read from the other one live until the visit returns.
  std::array<const ComponentData<>*, kMaxVisitReads> mixed{};
  std::array<std::optional<ComponentData<>>, kMaxVisitReads> held;
  auto visitMixed = [&](EntityId child, const ComponentData<>* const* components, const Storage& given) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const Storage& from = source(child, reads[i]);
      mixed[i] = nullptr;
      if (&from == &given) {
        mixed[i] = components[i];
      } else if (Result<ComponentData<>> read = from.get(child, reads[i])) {
        held[i] = std::move(*read);
        mixed[i] = &*held[i];
      }
    }
    visit(child, mixed.data());
  };
  // The reference's children first, as the combined views yield them: those the overlay
  // decides on are the local part's (or absent).
  m_refStorage->forEachChild(parent, type, reads, [&](EntityId child, const ComponentData<>* const* components) {
    auto shadow = m_shadows.find(child);
    if (shadow == m_shadows.end()) {
      visit(child, components);
    } else if (shadow->second.partial && !ownsType(child, type) && type != TypeId{0}) {
      visitMixed(child, components, *m_refStorage);
    }
  });
  m_localStorage.forEachChild(parent, type, reads, [&](EntityId child, const ComponentData<>* const* components) {
    if (isPartial(child)) {
      visitMixed(child, components, m_localStorage);
    } else {
      visit(child, components);
    }
  });
}

void StagingStorage::visitChildrenInParts(EntityId parent, TypeId type, std::span<const TypeId> reads,
                                          std::size_t parts, PartVisitor visit) const {
  // A partly shadowed child is read from both storages through their locked operations, which
  // a worker must not call: only a pass without one is split.
  if (std::any_of(m_shadows.begin(), m_shadows.end(), [](const auto& entry) { return entry.second.partial; })) {
    Storage::visitChildrenInParts(parent, type, reads, parts, visit);
    return;
  }
  std::lock_guard guard(*m_refStorage);
  // As visitChildren(): the reference's children the overlay shadows are the local part's.
  m_refStorage->forEachChildInParts(
      parent, type, reads, parts,
      [&](std::size_t part, EntityId child, const ComponentData<>* const* components) {
        if (!m_shadows.contains(child)) {
          visit(part, child, components);
        }
      });
  // The local part's children come last, in the last part.
  const std::size_t last = std::clamp<std::size_t>(parts, 1, kMaxVisitParts) - 1;
  m_localStorage.forEachChild(parent, type, reads, [&](EntityId child, const ComponentData<>* const* components) {
    visit(last, child, components);
  });
}

void StagingStorage::lock() const { m_refStorage->lock(); }

void StagingStorage::unlock() const { m_refStorage->unlock(); }

// ---- copy and clone -----------------------------------------------------------------------------

void StagingStorage::copyTo(EntityId entity, Storage& target, bool notify) const {
  if (m_shadows.empty()) {
    m_refStorage->copyTo(entity, target, notify);
    return;
  }
  std::lock_guard referenceGuard(*m_refStorage);
  std::lock_guard targetGuard(target);
  if (entity != EntityId{0} && !contains(entity)) {
    return;
  }
  copyStep(entity, target, notify);
}

void StagingStorage::copyStep(EntityId entity, Storage& target, bool notify) const {
  if (entity != EntityId{0}) {
    target.createWithId(entity, getParent(entity), notify);
    for (TypeId type : getTypes(entity)) {
      Result<ComponentData<>> compRes = get(entity, type);
      FYRNE_ASSERT(compRes, "Failed to retrieve component");
      target.putComponent(entity, *compRes, notify);
    }
  }
  const auto children = view(entity, TypeId{0}, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    copyStep(*it->current(), target, notify);
  }
}

void StagingStorage::cloneTo(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const {
  std::lock_guard referenceGuard(*m_refStorage);
  std::lock_guard targetGuard(target);
  if (entity != EntityId{0} && !contains(entity)) {
    return;
  }
  if (targetEntity != EntityId{0} && !target.contains(targetEntity)) {
    target.createWithId(targetEntity, EntityId{0}, notify);
  }
  cloneStep(entity, target, targetEntity, notify);
}

void StagingStorage::cloneStep(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const {
  if (entity != EntityId{0}) {
    if (targetEntity == EntityId{0}) {
      targetEntity = target.create();
      FYRNE_ASSERT(targetEntity != EntityId{});
    }
    for (TypeId type : getTypes(entity)) {
      Result<ComponentData<>> compRes = get(entity, type);
      FYRNE_ASSERT(compRes, "Failed to retrieve component");
      target.putComponent(targetEntity, *compRes, notify);
    }
  }
  const auto children = view(entity, TypeId{0}, ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    const EntityId targetChild = target.create();
    FYRNE_ASSERT(targetChild != EntityId{});
    if (targetEntity != EntityId{0}) {
      (void)target.setParent(targetChild, targetEntity);
    }
    cloneStep(*it->current(), target, targetChild, notify);
  }
}

EntityId StagingStorage::cloneChild(EntityId parent, const EntityData& record, bool ownChildrenUnchanged) {
  std::lock_guard guard(*m_refStorage);
  for (const EntityData::Slot& slot : record.components) {
    const FieldInfo* indexField = slot.component.type().indexField;
    if (indexField == nullptr || indexField->functions == nullptr || indexField->functions->getter == nullptr) {
      continue;
    }
    const Any key = indexField->functions->getter(*slot.component.data());
    if (key.empty() || key.is<EntityId>()) {
      continue;
    }
    // A key of the index field's own type needs no conversion: the index maps are asked
    // directly, without find's checks.
    const bool direct = indexField->type != nullptr && (key.type() == *indexField->type || indexField->type->isAny());
    if (direct) {
      // No own child of the parent can hold the key when they are unchanged (see the declaration).
      const EntityId local = ownChildrenUnchanged ? EntityId{0} : m_localStorage.keyHolder(parent, slot.type, key);
      if (local != EntityId{0}) {
        putComponents(local, record);
        return local;
      }
    } else if (Result<EntityId> local = m_localStorage.find(parent, slot.type, key)) {
      putComponents(*local, record);
      return *local;
    }
    // The reference's child holding the key; 0 for none (no child has id 0).
    EntityId held{0};
    if (direct && m_directRef != nullptr) {
      held = m_directRef->keyHolder(parent, slot.type, key);
    } else if (Result<EntityId> found = m_refStorage->find(parent, slot.type, key)) {
      held = *found;
    }
    if (held == EntityId{0}) {
      continue;
    }
    auto [shadow, fresh] = m_shadows.try_emplace(held);
    if (fresh) {
      // A child of the parent in the reference that the overlay has not touched yet.
      stageRecord(shadow->second, held, parent, record);
      return held;
    }
    if (ownsType(held, slot.type)) {
      continue;  // the overlay's own component of the type decides, and it did not match
    }
    putComponents(held, record);
    return held;
  }
  const EntityId created{getIdCounter()->fetch_add(1)};
  addRecord(m_shadows.try_emplace(created).first->second, created, parent, record);
  return created;
}

void StagingStorage::reserveClone(EntityId parent, std::size_t count, const EntityData& sample) {
  reserveMore(m_shadows, count);
  boost::container::small_vector<TypeId, 8> types;
  for (const EntityData::Slot& slot : sample.components) {
    types.push_back(slot.type);
  }
  m_localStorage.reserveChildren(parent, count, std::span<const TypeId>(types.data(), types.size()));
}

void StagingStorage::putComponents(EntityId entity, const EntityData& record) {
  std::lock_guard guard(*m_refStorage);
  auto found = m_shadows.find(entity);
  if (found == m_shadows.end() && entity != EntityId{0} && m_refStorage->contains(entity)) {
    stageRecord(m_shadows.try_emplace(entity).first->second, entity, m_refStorage->getParent(entity), record);
    return;
  }
  if (found == m_shadows.end() || found->second.partial) {
    for (const EntityData::Slot& slot : record.components) {
      putComponent(entity, slot.component, false);
    }
    return;
  }
  putRecord(found->second, entity, record);
}

void StagingStorage::stageRecord(Shadow& shadowed, EntityId entity, EntityId parent, const EntityData& record) {
  // Staged for exactly the record's types: the reference's components of those types would only
  // be copied to be replaced.
  shadowed.partial = true;
  shadowed.fromReference = true;
  for (const EntityData::Slot& slot : record.components) {
    shadowed.staged.push_back(slot.type);
  }
  addRecord(shadowed, entity, parent, record);
}

void StagingStorage::addRecord(Shadow& shadowed, EntityId entity, EntityId parent, const EntityData& record) {
  FYRNE_ASSERT(shadowed.touched.empty());
  m_localStorage.createWithComponents(entity, parent, record);
  for (const EntityData::Slot& slot : record.components) {
    shadowed.touched.push_back(slot.type);
  }
}

void StagingStorage::putRecord(Shadow& shadowed, EntityId entity, const EntityData& record) {
  for (const EntityData::Slot& slot : record.components) {
    m_localStorage.putComponent(entity, slot.component, false);
    if (std::find(shadowed.touched.begin(), shadowed.touched.end(), slot.type) == shadowed.touched.end()) {
      shadowed.touched.push_back(slot.type);
    }
  }
}

// ---- low-level writes ---------------------------------------------------------------------------

void StagingStorage::createWithId(EntityId entity, EntityId parent, bool /*notify*/) {
  shadow(entity);
  if (m_localStorage.contains(entity) && m_localStorage.getParent(entity) != parent) {
    m_shadows[entity].moved = true;
  }
  m_localStorage.createWithId(entity, parent, false);
}

void StagingStorage::insertComponent(EntityId entity, const ComponentData<>& data, bool /*notify*/) {
  stageType(entity, data.type().id);
  m_localStorage.insertComponent(entity, data, false);
  markTouched(entity, data.type().id);
}

void StagingStorage::putComponent(EntityId entity, const ComponentData<>& data, bool /*notify*/) {
  stageType(entity, data.type().id);
  m_localStorage.putComponent(entity, data, false);
  markTouched(entity, data.type().id);
}

EntityIdCounter* StagingStorage::getIdCounter() const { return m_refStorage->getIdCounter(); }

ComponentData<> StagingStorage::getComponentRef(EntityId entity, TypeId type) const {
  return source(entity, type).getComponentRef(entity, type);
}

void StagingStorage::detachComponent(EntityId entity, TypeId type) {
  stageType(entity, type);
  if (m_localStorage.has(entity, type)) {
    m_localStorage.detachComponent(entity, type);
    markTouched(entity, type);
  }
}

void StagingStorage::assignOrRemoveEach(const ComponentData<>& data,
                                        std::span<const std::pair<EntityId, bool>> changes) {
  stageEach(data.type().id, changes.size(), [&](std::size_t index) {
    return std::pair{changes[index].first, changes[index].second ? &data : nullptr};
  });
}

void StagingStorage::assignEach(std::span<const std::pair<EntityId, ComponentData<>>> writes) {
  if (writes.empty()) {
    return;
  }
  stageEach(writes.front().second.type().id, writes.size(), [&](std::size_t index) {
    FYRNE_ASSERT(writes[index].second.type().id == writes.front().second.type().id);
    return std::pair{writes[index].first, &writes[index].second};
  });
}

template <typename WriteAt>
void StagingStorage::stageEach(TypeId type, std::size_t count, const WriteAt& writeAt) {
  FYRNE_ASSERT(type != TypeId{0} && !isKeyed(TypeDb::instance().getType(type)));
  std::lock_guard guard(*m_refStorage);
  // On the main storage the reference's records are read directly, one lookup per entity,
  // with the lookups of the entities a few places ahead started meanwhile.
  const auto* direct = dynamic_cast<const MainStorage*>(m_refStorage);
  m_shadows.reserve(m_shadows.size() + count);
  m_localStorage.reserveEntities(count);
  EntityData written;
  const EntityData removed;
  for (std::size_t index = 0; index < count; ++index) {
    if (index + 2 * kLookupAhead < count) {
      const EntityId ahead = writeAt(index + 2 * kLookupAhead).first;
      m_shadows.prefetch(ahead);
      if (direct != nullptr) {
        direct->prefetchRecordSlot(ahead);
      }
    }
    if (direct != nullptr && index + kLookupAhead < count) {
      direct->prefetchRecord(writeAt(index + kLookupAhead).first);
    }
    const auto [entity, data] = writeAt(index);
    if (entity == EntityId{0}) {
      continue;
    }
    if (isShadowed(entity)) {
      if (data != nullptr) {
        (void)assignOrUpdate(entity, *data);
      } else {
        (void)remove(entity, type);
      }
      continue;
    }
    // A reference entity staged for the first time, for this type alone: the reference's
    // component of the type would only be copied to be replaced or removed, so the overlay
    // takes the entity with its parent and puts the written state right away.
    EntityId parent{0};
    if (direct != nullptr) {
      const EntityData* held = direct->record(entity);
      if (held == nullptr || (data == nullptr && !held->has(type))) {
        continue;  // gone, or nothing to remove
      }
      parent = held->parent;
    } else {
      parent = m_refStorage->getParent(entity);
      if (parent == EntityId{0} && !m_refStorage->contains(entity)) {
        continue;
      }
      if (data == nullptr && !m_refStorage->has(entity, type)) {
        continue;  // nothing to remove
      }
    }
    Shadow& shadowed = m_shadows.try_emplace(entity).first->second;
    shadowed.partial = true;
    shadowed.fromReference = true;
    shadowed.staged.push_back(type);
    shadowed.touched.push_back(type);
    if (data != nullptr) {
      written.components.assign(1, EntityData::Slot{*data, type});
      m_localStorage.createWithComponents(entity, parent, written);
    } else {
      m_localStorage.createWithComponents(entity, parent, removed);
    }
  }
}

// ---- commit -------------------------------------------------------------------------------------

StagingStorage::DestroyedEntities StagingStorage::destroyedInTarget(const Storage& target,
                                                                   const std::vector<EntityId>& order) const {
  DestroyedEntities destroyed;
  // Every local entity is shadowed: as many shadows as local entities leave no shadow that
  // stands for an entity destroyed here.
  if (m_shadows.size() == m_localStorage.size()) {
    return destroyed;
  }
  for (const auto& entry : m_shadows) {
    const EntityId id = entry.first;
    if (m_localStorage.contains(id) || !target.contains(id)) {
      continue;
    }
    const bool holdsSurvivor = std::any_of(order.begin(), order.end(), [&](EntityId survivor) {
      return target.hasAncestor(survivor, id);
    });
    if (holdsSurvivor) {
      destroyed.last.push_back(id);
    } else {
      destroyed.first.insert(id);
    }
  }
  return destroyed;
}

std::vector<EntityId> StagingStorage::parentsFirst(const Storage& storage) {
  std::vector<EntityId> order;
  DenseSet<EntityId> placed(8);
  std::vector<EntityId> chain;
  const auto all = storage.view(ViewFlavour<1>{});
  for (auto it = all->begin(); it->current() != nullptr; it->advance()) {
    // Climb to the first ancestor already placed (or outside the storage), then place the
    // chain top down. The tree has no cycles, so the climb ends.
    chain.clear();
    for (EntityId current = *it->current();
         current != EntityId{0} && !placed.contains(current) && storage.contains(current);
         current = storage.getParent(current)) {
      chain.push_back(current);
    }
    for (auto up = chain.rbegin(); up != chain.rend(); ++up) {
      placed.insert(*up);
      order.push_back(*up);
    }
  }
  return order;
}

Result<Nothing> StagingStorage::checkCommit(const Storage& target, const std::vector<EntityId>& order,
                                            const DenseSet<EntityId>& destroyedFirst, bool skipNonSerialized,
                                            std::vector<const EntityData*>* localRecords) const {
  // Key slots whose holder the simulated steps changed (EntityId 0: freed).
  DenseMap<KeySlot, EntityId, KeySlotHash> slots(8);
  // Entities gone before the writes: destroyed first, with their target subtrees.
  DenseSet<EntityId> gone(8);
  std::vector<EntityId> pending(destroyedFirst.begin(), destroyedFirst.end());
  while (!pending.empty()) {
    const EntityId next = pending.back();
    pending.pop_back();
    gone.insert(next);
    const auto children = target.view(next, TypeId{0}, ViewFlavour<1>{});
    for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
      pending.push_back(*it->current());
    }
  }
  DenseSet<EntityId> created(8);

  auto holder = [&](const KeySlot& slot) -> EntityId {
    if (auto it = slots.find(slot); it != slots.end()) {
      return it->second;
    }
    Result<EntityId> found = target.find(slot.parent, slot.type, slot.key);
    return found && !gone.contains(*found) ? *found : EntityId{0};
  };
  auto claim = [&](EntityId entity, KeySlot slot) -> bool {
    const EntityId current = holder(slot);
    if (current != EntityId{0} && current != entity) {
      return false;
    }
    slots.insert_or_assign(std::move(slot), entity);
    return true;
  };
  auto release = [&](KeySlot slot) { slots.insert_or_assign(std::move(slot), EntityId{0}); };
  auto parentExists = [&](EntityId parent) {
    return parent == EntityId{0} || created.contains(parent) || (target.contains(parent) && !gone.contains(parent));
  };

  // Whether a type counts as keyed here, remembered per type: the same few types come again
  // and again, so a short list searched in order beats hashing each time.
  boost::container::small_vector<std::pair<TypeId, bool>, 8> keyedTypes;
  const auto writesKeyedType = [&](TypeId type) {
    const auto known = std::find_if(keyedTypes.begin(), keyedTypes.end(),
                                    [type](const std::pair<TypeId, bool>& entry) { return entry.first == type; });
    if (known != keyedTypes.end()) {
      return known->second;
    }
    const bool keyed = !isSkipped(type, skipNonSerialized) && isKeyed(TypeDb::instance().getType(type));
    keyedTypes.emplace_back(type, keyed);
    return keyed;
  };
  const auto touchesKeyedType = [&](const TypeList& touched) {
    return std::any_of(touched.begin(), touched.end(), writesKeyedType);
  };

  // The shadows, then the local records and on the main storage the target's records (read
  // directly) of the entities the loop below does not pass over at once, are all looked up
  // first, in short loops whose independent loads overlap; the values a key comparison reads
  // are prefetched a few entities ahead. The check changes no storage, so the records stay
  // valid.
  const Shadow none;
  std::vector<const Shadow*> shadows = shadowsInOrder(m_shadows, order);
  for (const Shadow*& shadowed : shadows) {
    if (shadowed == nullptr) {
      shadowed = &none;
    }
  }
  // A reference entity that stays under its parent and writes no keyed component claims and
  // frees no key, whether the target still holds it or not: the target need not be asked.
  std::vector<std::size_t> asked;
  asked.reserve(order.size());
  for (std::size_t index = 0; index < order.size(); ++index) {
    const Shadow& shadowed = *shadows[index];
    if (!shadowed.fromReference || shadowed.moved || touchesKeyedType(shadowed.touched) ||
        gone.contains(order[index])) {
      asked.push_back(index);
    }
  }
  std::lock_guard targetGuard(target);
  const auto* direct = dynamic_cast<const MainStorage*>(&target);
  // Every local record is looked up: the commit's writes reuse them.
  std::vector<const EntityData*> ownRecords;
  std::vector<const EntityData*>& records = localRecords != nullptr ? *localRecords : ownRecords;
  std::vector<const EntityData*> targetRecords;
  records.clear();
  records.reserve(order.size());
  for (EntityId entity : order) {
    records.push_back(m_localStorage.record(entity));
  }
  if (direct != nullptr) {
    targetRecords.resize(order.size(), nullptr);
    for (std::size_t index : asked) {
      targetRecords[index] = direct->record(order[index]);
    }
  }
  // Each stage reads only what the stage before has brought into the cache.
  const auto prefetchStage = [&](std::size_t index, auto&& fetch) {
    for (const auto* side : {&records, &targetRecords}) {
      if (index < side->size() && (*side)[index] != nullptr) {
        fetch(*(*side)[index]);
      }
    }
  };
  const auto prefetchRecord = [](const EntityData& record) {
    const auto* bytes = reinterpret_cast<const char*>(&record);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + sizeof(EntityData) - 1);
  };
  const auto prefetchComponents = [](const EntityData& record) {
    for (const EntityData::Slot& slot : record.components) {
      // Both ends of the held Any: an Any in a shared block mostly straddles two cache lines.
      const auto* any = reinterpret_cast<const char*>(slot.component.data());
      __builtin_prefetch(any);
      __builtin_prefetch(any + sizeof(Any) - 1);
    }
  };
  const auto prefetchValues = [](const EntityData& record) {
    for (const EntityData::Slot& slot : record.components) {
      slot.component.data()->prefetch();
    }
  };
  const auto inTargetAt = [&](std::size_t index, EntityId entity) {
    return direct != nullptr ? targetRecords[index] != nullptr : target.contains(entity);
  };
  // Whether the target holds the entity's component of the type, and with the written key.
  const auto heldKeyDiffers = [&](std::size_t index, EntityId entity, const EntityData::Slot* written, TypeId type) {
    const ComponentData<>* held = nullptr;
    std::optional<ComponentData<>> read;
    if (direct != nullptr) {
      auto slot = targetRecords[index]->find(type);
      held = slot != targetRecords[index]->cend() ? &slot->component : nullptr;
    } else if (Result<ComponentData<>> got = target.get(entity, type)) {
      held = &read.emplace(std::move(*got));
    }
    if (written == nullptr || held == nullptr) {
      return (written != nullptr) != (held != nullptr);
    }
    return !sameKey(written->component.type(), written->component, *held);
  };

  // The order index of the entity asked `at` places on, past the end when there is none.
  const auto askedAt = [&](std::size_t at) { return at < asked.size() ? asked[at] : order.size(); };
  for (std::size_t at = 0; at < asked.size(); ++at) {
    prefetchStage(askedAt(at + kCheckRecordsAhead), prefetchRecord);
    prefetchStage(askedAt(at + kCheckComponentsAhead), prefetchComponents);
    prefetchStage(askedAt(at + kCheckValuesAhead), prefetchValues);
    const std::size_t index = asked[at];
    const EntityId entity = order[index];
    // The order holds the local entities, and the check changes no storage.
    const EntityData& record = *records[index];
    const EntityId parent = record.parent;
    const Shadow& shadowed = *shadows[index];
    const bool inTarget = inTargetAt(index, entity);
    if (shadowed.fromReference && !inTarget) {
      continue;  // destroyed in the target meanwhile
    }
    if (!inTarget || gone.contains(entity)) {
      if (!parentExists(parent)) {
        return Error("Entity or parent not found");
      }
      for (const EntityData::Slot& slot : record.components) {
        const TypeInfo& type = slot.component.type();
        if ((skipNonSerialized && type.isTransient()) || !isKeyed(type)) {
          continue;
        }
        if (!claim(entity, KeySlot{parent, slot.type, keyOfComponent(slot.component)})) {
          return Error("Index key collision");
        }
      }
      created.insert(entity);
      continue;
    }
    // Only a move or a written keyed component can claim or free a key.
    const TypeList* touched = shadowed.touched.empty() ? nullptr : &shadowed.touched;
    const bool moves = shadowed.moved && target.getParent(entity) != parent;
    // A keyed component written with the key the target holds (or absent on both sides) claims
    // and frees nothing.
    const bool writesKeys = touched != nullptr && std::any_of(touched->begin(), touched->end(), [&](TypeId type) {
      if (!writesKeyedType(type)) {
        return false;
      }
      const auto written = record.find(type);
      return heldKeyDiffers(index, entity, written != record.cend() ? &*written : nullptr, type);
    });
    if (!moves && !writesKeys) {
      continue;
    }
    // The entity's keys in the target now, by type.
    DenseMap<TypeId, Any> keys(8);
    for (TypeId type : target.getTypes(entity)) {
      if (!isKeyed(TypeDb::instance().getType(type))) {
        continue;
      }
      if (Result<Any> key = target.getKey(entity, type)) {
        keys.insert_or_assign(type, std::move(*key));
      }
    }
    EntityId currentParent = target.getParent(entity);
    if (wasMoved(entity) && currentParent != parent) {
      if (!parentExists(parent)) {
        return Error("Entity or parent not found");
      }
      for (const auto& [type, key] : keys) {
        release(KeySlot{currentParent, type, key});
      }
      for (const auto& [type, key] : keys) {
        if (!claim(entity, KeySlot{parent, type, key})) {
          return Error("Index key collision");
        }
      }
      currentParent = parent;
    }
    if (touched == nullptr) {
      continue;
    }
    for (TypeId type : *touched) {
      if (!writesKeyedType(type)) {
        continue;
      }
      auto old = keys.find(type);
      if (!m_localStorage.has(entity, type)) {
        if (old != keys.end()) {
          release(KeySlot{currentParent, type, old->second});
        }
        continue;
      }
      Any key = keyOfComponent(m_localStorage.getComponentRef(entity, type));
      if (old != keys.end() && old->second.equals(key)) {
        continue;
      }
      if (!claim(entity, KeySlot{currentParent, type, key})) {
        return Error("Index key collision");
      }
      if (old != keys.end()) {
        release(KeySlot{currentParent, type, old->second});
      }
    }
  }
  return Nothing{};
}

Result<Nothing> StagingStorage::commit(Storage& target, bool skipNonSerialized) {
  std::lock_guard guard(target);
  const std::vector<EntityId> order = parentsFirst();

  auto [destroyedFirst, destroyedLast] = destroyedInTarget(target, order);

  // The local records stay valid through the writes: only the target changes.
  std::vector<const EntityData*> records;
  if (Result<Nothing> checked = checkCommit(target, order, destroyedFirst, skipNonSerialized, &records); !checked) {
    return checked;
  }

  for (EntityId id : destroyedFirst) {
    if (target.contains(id)) {
      target.destroy(id);
    }
  }
  // The values the writes replace that nothing else holds, kept to be freed aside.
  const auto* direct = dynamic_cast<const MainStorage*>(&target);
  std::vector<ComponentData<>> replaced;
  // `held` is the entity's target record, looked up since the last write to the target.
  const auto keepReplaced = [&](const EntityData* held, const ComponentData<>& written) {
    if (held == nullptr) {
      return;
    }
    auto slot = held->find(written.type().id);
    if (slot != held->cend() && slot->component.useCount() == 1 && slot->component.data() != written.data()) {
      replaced.push_back(slot->component);
    }
  };
  // On the main storage, the target records of the entities a few steps ahead are looked up
  // and what their writes read (components and values) is prefetched, so that those loads
  // overlap the writes in between. Looked up afresh each time: the writes may move records.
  const auto prefetchTarget = [&](std::size_t index) {
    if (direct == nullptr || index >= order.size()) {
      return;
    }
    if (const EntityData* held = direct->record(order[index])) {
      for (const EntityData::Slot& slot : held->components) {
        const auto* any = reinterpret_cast<const char*>(slot.component.data());
        __builtin_prefetch(any);
        __builtin_prefetch(any + sizeof(Any) - 1);
      }
    }
  };
  const Shadow none;
  // Every local entity is shadowed: the shadows are looked up once, alongside the order.
  const std::vector<const Shadow*> shadows = shadowsInOrder(m_shadows, order);
  for (std::size_t index = 0; index < order.size(); ++index) {
    // The target's lookups of the entities a few places ahead start meanwhile (the table slot,
    // then the record, then the components); its subscribers may change it, so each record is
    // looked up again in its turn.
    if (direct != nullptr) {
      if (index + 2 * kLookupAhead < order.size()) {
        direct->prefetchRecordSlot(order[index + 2 * kLookupAhead]);
      }
      if (index + kLookupAhead < order.size()) {
        direct->prefetchRecord(order[index + kLookupAhead]);
      }
    }
    prefetchTarget(index + kWriteAhead);
    const EntityId entity = order[index];
    const EntityData* record = records[index];
    FYRNE_ASSERT(record != nullptr);
    const EntityId parent = record->parent;
    const Shadow& shadowed = shadows[index] != nullptr ? *shadows[index] : none;
    const EntityData* held = direct != nullptr ? direct->record(entity) : nullptr;
    const bool inTarget = direct != nullptr ? held != nullptr : target.contains(entity);
    if (shadowed.fromReference && !inTarget) {
      continue;  // destroyed in the target meanwhile
    }
    if (!inTarget) {
      // Taken first: the target's subscribers run inside its calls.
      boost::container::small_vector<ComponentData<>, 4> components;
      for (const EntityData::Slot& slot : record->components) {
        if (!(skipNonSerialized && slot.component.type().isTransient())) {
          components.push_back(slot.component);
        }
      }
      target.createWithId(entity, parent, true);
      for (const ComponentData<>& component : components) {
        target.insertComponent(entity, component, true);
      }
      continue;
    }
    // The writes, taken first as well: the overlay's component of each touched type, or none
    // where the overlay removed it.
    TypeList types = shadowed.touched;
    std::sort(types.begin(), types.end());
    boost::container::small_vector<std::pair<TypeId, std::optional<ComponentData<>>>, 4> writes;
    for (TypeId type : types) {
      if (auto slot = record->find(type); slot != record->cend()) {
        if (!(skipNonSerialized && slot->component.type().isTransient())) {
          writes.emplace_back(type, slot->component);
        }
      } else if (!isSkipped(type, skipNonSerialized)) {
        writes.emplace_back(type, std::nullopt);
      }
    }
    if (shadowed.moved && target.getParent(entity) != parent) {
      target.createWithId(entity, parent, true);
      held = nullptr;
    }
    for (const auto& [type, component] : writes) {
      if (held == nullptr && direct != nullptr) {
        held = direct->record(entity);  // changed by an earlier write, or moved
      }
      if (component) {
        keepReplaced(held, *component);
        target.insertComponent(entity, *component, true);
      } else {
        target.remove(entity, type);  // nothing when the target has none
      }
      held = nullptr;  // the write and its subscribers may have changed the target
    }
  }
  for (EntityId id : destroyedLast) {
    if (target.contains(id)) {
      target.destroy(id);
    }
  }
  forgetChanges();
  releaseAside(std::move(replaced));
  return Nothing{};
}

void StagingStorage::releaseAside(std::vector<ComponentData<>> values) {
  if (m_releaser.joinable()) {
    m_releaser.join();
  }
  // Freeing many large values takes a while; a thread of its own frees them while the caller
  // goes on. Nothing else holds them, and component values may be dropped on any thread.
  if (values.size() < kReleaseAsideMinimum) {
    return;
  }
  try {
    m_releaser = std::thread([values = std::move(values)]() mutable { values.clear(); });
  } catch (const std::system_error&) {
    // No thread to be had: they are freed here.
  }
}

}  // namespace fyrne::detail
