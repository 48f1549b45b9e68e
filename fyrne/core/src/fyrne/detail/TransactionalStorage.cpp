/*
 * Commits staged changes to the reference storage in a way that can be taken back. apply checks
 * the commit, copies the state of the entities it will touch into m_undoStorage and then writes,
 * noting entities it creates without such a record in m_createdByApply. revert restores the
 * recorded entities, destroys the created ones and empties both records. Both hold the target's
 * lock throughout.
 */
#include "fyrne/detail/TransactionalStorage.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/TypeDb.h"

namespace fyrne::detail {
namespace {

// Transient components are neither recorded nor copied, so an entity that revert has to create
// again comes back without them.
bool isTransient(TypeId type) { return TypeDb::instance().getType(type).isTransient(); }

}  // namespace

TransactionalStorage::TransactionalStorage(Storage* reference)
    // The staging part checked the reference and its id counter; the undo storage shares it.
    : StagingStorage(reference), m_undoStorage(StagingStorage::getIdCounter()) {}

// The undo storage goes first (a member), then the staging part hands its entities over to
// the reference.
TransactionalStorage::~TransactionalStorage() = default;

// The first record of an entity wins. If one apply changes a value from 1 to 2 and another from 2
// to 3, the record still holds 1. Entities made by an earlier apply get no record, since undoing
// them means destroying them.
void TransactionalStorage::record(const Storage& target, EntityId entity, bool withDescendants) {
  if (!target.contains(entity)) {
    return;
  }
  if (!m_undoStorage.contains(entity) && !m_createdByApply.contains(entity)) {
    m_undoStorage.createWithId(entity, target.getParent(entity), false);
    for (TypeId type : target.getTypes(entity)) {
      if (!isTransient(type)) {
        m_undoStorage.insertComponent(entity, target.getComponentRef(entity, type), false);
      }
    }
  }
  // Descendants are visited even if the entity itself already had a record, as some of them may
  // have none.
  if (!withDescendants) {
    return;
  }
  std::vector<EntityId> children;
  const auto view = target.view(entity, TypeId{0}, ViewFlavour<1>{});
  for (auto it = view->begin(); it->current() != nullptr; it->advance()) {
    children.push_back(*it->current());
  }
  for (EntityId child : children) {
    record(target, child, true);
  }
}

// Makes the target's components match the source, limited to the touched types if touchedOnly is
// set. Otherwise both sides' types count: with 1 and 2 in the target and 2 and 3 in the source, 1
// is removed while 2 and 3 are written.
void TransactionalStorage::copyComponents(EntityId entity, const Storage& from, Storage& target,
                                          bool touchedOnly) const {
  std::vector<TypeId> types;
  if (touchedOnly) {
    const TypeList* touched = touchedTypes(entity);
    if (touched == nullptr) {
      return;
    }
    types.assign(touched->begin(), touched->end());
  } else {
    types = target.getTypes(entity);
    for (TypeId type : from.getTypes(entity)) {
      if (std::find(types.begin(), types.end(), type) == types.end()) {
        types.push_back(type);
      }
    }
  }
  std::sort(types.begin(), types.end());
  for (TypeId type : types) {
    if (isTransient(type)) {
      continue;
    }
    if (!from.has(entity, type)) {
      if (target.has(entity, type)) {
        target.remove(entity, type);
      }
      continue;
    }
    Result<ComponentData<>> sourceCompDataRes = from.get(entity, type);
    FYRNE_ASSERT(sourceCompDataRes, "sourceCompDataRes");
    target.putComponent(entity, *sourceCompDataRes, true);
  }
}

Result<Nothing> TransactionalStorage::apply(Storage& target) {
  FYRNE_ASSERT(&target == m_refStorage, "targetStorage == m_refStorage");
  std::lock_guard guard(target);
  const std::vector<EntityId> order = parentsFirst();

  auto [destroyedFirst, destroyedLast] = destroyedInTarget(target, order);
  if (Result<Nothing> checked = checkCommit(target, order, destroyedFirst, true); !checked) {
    return checked;
  }
  m_applied = true;

  // Everything is recorded before the first write, so every record is the state before it.
  for (EntityId id : destroyedFirst) {
    record(target, id, true);
  }
  for (EntityId entity : order) {
    record(target, entity, false);
  }
  for (EntityId id : destroyedLast) {
    record(target, id, true);
  }

  for (EntityId id : destroyedFirst) {
    if (target.contains(id)) {
      target.destroy(id);
    }
  }
  for (EntityId entity : order) {
    const EntityId parent = m_localStorage.getParent(entity);
    if (!target.contains(entity)) {
      // An entity with a record existed before, even if it was destroyed above, so revert must
      // restore it and not treat it as created.
      if (!m_undoStorage.contains(entity)) {
        m_createdByApply.insert(entity);
      }
      target.createWithId(entity, parent, true);
      copyComponents(entity, m_localStorage, target, false);
      continue;
    }
    // An entity that staging did not move keeps whatever parent the target gives it now.
    if (wasMoved(entity) && target.getParent(entity) != parent) {
      target.createWithId(entity, parent, true);
    }
    copyComponents(entity, m_localStorage, target, true);
  }
  for (EntityId id : destroyedLast) {
    if (target.contains(id)) {
      target.destroy(id);
    }
  }
  return Nothing{};
}

// Must follow an apply: a local entity that is in the target without an undo record is taken as
// created by the commit and destroyed.
void TransactionalStorage::revert(Storage& target) {
  FYRNE_ASSERT(&target == m_refStorage, "targetStorage == m_refStorage");
  std::lock_guard guard(target);
  // Parents first, so a restored parent exists (and is announced) before its children.
  for (EntityId entity : parentsFirst(m_undoStorage)) {
    const EntityId parent = m_undoStorage.getParent(entity);
    if (parent != EntityId{0} && !target.contains(parent)) {
      continue;  // its recorded parent is gone for good: nothing to restore it into
    }
    if (!target.contains(entity)) {
      target.createWithId(entity, parent, true);
      copyComponents(entity, m_undoStorage, target, false);
      continue;
    }
    if (target.getParent(entity) != parent) {
      target.createWithId(entity, parent, true);
    }
    copyComponents(entity, m_undoStorage, target, true);
  }
  std::vector<EntityId> created;
  const auto local = m_localStorage.view(ViewFlavour<1>{});
  for (auto it = local->begin(); it->current() != nullptr; it->advance()) {
    const EntityId entity = *it->current();
    if (!m_undoStorage.contains(entity) && target.contains(entity)) {
      created.push_back(entity);
    }
  }
  // Covers entities that an apply created and that the local storage no longer holds.
  for (EntityId entity : m_createdByApply) {
    if (!m_localStorage.contains(entity) && target.contains(entity)) {
      created.push_back(entity);
    }
  }
  for (EntityId entity : created) {
    if (target.contains(entity)) {
      target.destroy(entity);
    }
  }
  m_undoStorage.clear();
  m_createdByApply.clear();
}

}  // namespace fyrne::detail
