#pragma once

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "fyrne/ComponentData.h"
#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/RecordCloneTarget.h"

namespace fyrne::detail {

// An overlay over a reference storage: reads fall through to the reference, every write first
// copies what it affects into a private unlocked storage (shadows it) and changes the copy;
// commit() applies the changes to a target storage in one locked step. An action's body writes
// into one, so that a failed action leaves the shared storage untouched. Publishes no signals.
//
// Shadowing comes in two depths. A write to one component of a reference entity stages just
// that component: the local storage gets the entity (with its parent at that moment) and the
// reference's component of that type, if any. A change of the tree (destroy, move, creation
// under an id) shadows the entity whole, with all its components; a partly shadowed entity
// becomes whole then.
//
// The staged view: for a shadowed id the local storage decides whether the entity exists and
// its parent (shadowed but absent locally = destroyed); for a whole one also all its
// components, for a partial one the staged component types, while its other types are the
// reference's. Any other id is the reference's. Every entity of the local storage is shadowed.
//
// Shadowing copies component references, not values: a component changes only through the
// local storage's copy on write, so the reference's values never change through an overlay.
//
// The overlay remembers what the caller assigned, changed, removed and moved; commit writes
// exactly that, so changes another thread made to the target meanwhile survive.
//
// Belongs to one thread at a time. The reference must outlive it.
class StagingStorage : public Storage, public RecordCloneTarget {
public:
  // The reference must exist and have an id counter; new ids come from that counter.
  explicit StagingStorage(Storage* reference);
  // Hands the overlay's entities over to the reference in the thread's successor registry, so
  // handles made here follow to the reference after a commit. Waits for the freeing of the values
  // the last commit replaced unless takeRelease() took it.
  ~StagingStorage() override;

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
  unsigned long long removeFromChildren(EntityId parent, TypeId required, TypeId removed) override;
  unsigned long long removeFromChildren(EntityId parent, TypeId type) override;
  Result<Any> getField(EntityId entity, const FieldInfo& field) const override;
  Result<ComponentData<>> get(EntityId entity, TypeId type) const override;
  Result<ComponentData<>> getOrAssign(EntityId entity, TypeId type) override;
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

  // Applies the staged changes to the target under the target's lock, publishing them there,
  // and empties the overlay. New entities are created parents first; existing ones get only
  // the components this overlay assigned, changed or removed (and a new parent when moved
  // here), and are left out when the target destroyed them meanwhile; entities destroyed here
  // are destroyed there. With skipNonSerialized, components of
  // transient types are left alone. Replaced values that nothing else holds are freed after the
  // writes, many of them on a thread of their own while the caller goes on.
  //
  // Checked before anything changes, so a failure leaves the target and the overlay as they
  // were: "Index key collision" when a written key (or a moved entity's key) would be taken in
  // the target, "Entity or parent not found" when a parent has vanished from the target.
  Result<Nothing> commit(Storage& target, bool skipNonSerialized);

  // The steps of a storage cloning a subtree into the overlay (RecordCloneTarget).
  EntityId cloneChild(EntityId parent, const EntityData& record, bool ownChildrenUnchanged) override;
  bool holdsNoChildOf(EntityId parent) const override { return m_localStorage.count(parent, TypeId{0}) == 0; }
  void putComponents(EntityId entity, const EntityData& record) override;
  void reserveClone(EntityId parent, std::size_t count, const EntityData& sample) override;

  // Gives the component `data` (sharing its value) to each entity listed with true and removes
  // the component of its type from each listed with false, in list order: what assignOrUpdate
  // and remove would do per entity, with the reference locked once and the overlay's tables
  // sized once. The type must have no index key. Ids that do not exist are passed over.
  void assignOrRemoveEach(const ComponentData<>& data, std::span<const std::pair<EntityId, bool>> changes);
  // Gives each listed entity its listed component (sharing its value), in list order: what
  // assignOrUpdate would do per entity, with the reference locked once and the overlay's tables
  // sized once. The components must be of one type without index key. Ids that do not exist
  // are passed over.
  void assignEach(std::span<const std::pair<EntityId, ComponentData<>>> writes);

  // The thread freeing the values the last commit replaced (not joinable when there is none),
  // for the caller to join instead of the overlay's end, which then does not wait for it.
  std::thread takeRelease() noexcept { return std::move(m_releaser); }

  // Whether the id has been shadowed, whole or partly (its state is the overlay's own).
  bool isShadowed(EntityId entity) const { return m_shadows.contains(entity); }
  // Whether nothing is shadowed: the staged view equals the reference.
  bool hasChanges() const { return !m_shadows.empty(); }

  // Views that yield the reference's unshadowed entities first, then the overlay's own.
  template <int Flavour>
  class CombinedEntityViewAdapter;

protected:
  using LocalStorage = BasicStorage<DummyStorageSignalProvider, DummyCriticalSection>;
  // A short list of component types.
  using TypeList = boost::container::small_vector<TypeId, 2>;

  // What the overlay knows of one shadowed entity.
  struct Shadow {
    // The component types this overlay assigned, changed or removed.
    TypeList touched;
    // For a partly shadowed entity, its staged component types.
    TypeList staged;
    bool partial = false;
    // Copied from the reference (not made here): one the target no longer holds at commit was
    // destroyed there meanwhile and is not brought back.
    bool fromReference = false;
    // Moved to another parent here.
    bool moved = false;
  };

  // Every change of the tree starts here: copies the entity (parent and component references)
  // from the reference when it is not shadowed yet, and completes a partly shadowed one.
  void shadow(EntityId entity);
  // Every change of one component starts here: stages the component type of the entity (the
  // reference's component of that type, if any) unless the overlay holds it already. An id the
  // reference lacks is shadowed whole.
  void stageType(EntityId entity, TypeId type);
  // Shadows, as component-less shells, the reference descendants whose staged ancestry passes
  // through the entity, so that the local storage can destroy them.
  void shadowDescendantsAsShells(EntityId entity);
  // Before the local storage destroys the entity's subtree (with the entity when `withEntity`):
  // its partly shadowed members count as whole from then on, so that their absence stands.
  void endPartialShadows(EntityId entity, bool withEntity);
  void copyFromReference(EntityId entity, EntityId parent);
  // Clone steps: shadows a reference entity not shadowed yet for the record's types alone, under
  // its reference parent; puts the record's components on a shadowed entity whose types the
  // overlay decides.
  void stageRecord(Shadow& shadowed, EntityId entity, EntityId parent, const EntityData& record);
  void putRecord(Shadow& shadowed, EntityId entity, const EntityData& record);
  // Makes a newly shadowed entity locally, with the record's components.
  void addRecord(Shadow& shadowed, EntityId entity, EntityId parent, const EntityData& record);
  // The steps of assignOrRemoveEach and assignEach over `count` writes of components of `type`:
  // `writeAt(index)` names the entity of a write and the component to give it, or null to
  // remove its component of the type.
  template <typename WriteAt>
  void stageEach(TypeId type, std::size_t count, const WriteAt& writeAt);
  // Removes `removed` from the staged children of `parent` that have `required` (any child
  // when it is 0); the number removed.
  unsigned long long removeFromStagedChildren(EntityId parent, TypeId required, TypeId removed);

  void markTouched(EntityId entity, TypeId type);
  // The component types the overlay assigned, changed or removed on the entity; null for none.
  const TypeList* touchedTypes(EntityId entity) const;
  bool wasMoved(EntityId entity) const;
  bool isPartial(EntityId entity) const;
  // A partly shadowed entity counts as whole from now on (it is being destroyed here).
  void endPartialShadow(EntityId entity);
  // Whether the overlay decides the entity's component of the type.
  bool ownsType(EntityId entity, TypeId type) const;
  // Whether a reference view of `type` (0: of all children) leaves the id to the local part.
  bool hidesFromReference(EntityId entity, TypeId type) const {
    return isShadowed(entity) && (type == TypeId{0} || ownsType(entity, type));
  }
  // The storage whose answer stands for the entity's existence and parent.
  const Storage& source(EntityId entity) const;
  // The storage whose answer stands for the entity's component of the type.
  const Storage& source(EntityId entity, TypeId type) const {
    return ownsType(entity, type) ? static_cast<const Storage&>(m_localStorage) : *m_refStorage;
  }
  // The entity's component types in the staged view, ascending.
  std::vector<TypeId> stagedTypes(EntityId entity) const;
  bool isSkipped(TypeId type, bool skipNonSerialized) const;
  // Whether the entity came from the reference and the target no longer holds it.
  bool vanished(const Storage& target, EntityId entity) const {
    auto shadow = m_shadows.find(entity);
    return shadow != m_shadows.end() && shadow->second.fromReference && !target.contains(entity);
  }

  void copyStep(EntityId entity, Storage& target, bool notify) const;
  void cloneStep(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const;

  // The local entities, every parent before its children.
  std::vector<EntityId> parentsFirst() const { return m_localStorage.parentsFirst(); }
  // The entities of `storage`, every parent that the storage holds before its children.
  static std::vector<EntityId> parentsFirst(const Storage& storage);
  // The entities destroyed here that the target still holds, in two groups: those whose
  // target subtree holds none of `order`'s entities go first, so that their keys are free for
  // the writes; the others last, after their surviving descendants have moved out.
  struct DestroyedEntities {
    DenseSet<EntityId> first{8};
    std::vector<EntityId> last;
  };
  DestroyedEntities destroyedInTarget(const Storage& target, const std::vector<EntityId>& order) const;
  // Walks the commit's steps over the target's current state without changing it. With
  // `localRecords`, hands back the local record of each entity of `order`, looked up on the way.
  Result<Nothing> checkCommit(const Storage& target, const std::vector<EntityId>& order,
                              const DenseSet<EntityId>& destroyedFirst, bool skipNonSerialized,
                              std::vector<const EntityData*>* localRecords = nullptr) const;
  void forgetChanges();
  // Frees the values a commit replaced, on a thread of its own when there are many; waits for
  // the values of the previous commit first.
  void releaseAside(std::vector<ComponentData<>> values);

  Storage* m_refStorage;
  // The reference when it is a main storage, whose index keys a clone looks up directly.
  const BasicStorage<StorageSignalProvider, CriticalSection>* m_directRef;
  LocalStorage m_localStorage;
  // The shadowed entities, in the order they were shadowed.
  DenseMap<EntityId, Shadow> m_shadows;
  // Frees the values the last commit replaced; joined before the next commit's and at the end.
  std::thread m_releaser;
};

}  // namespace fyrne::detail
