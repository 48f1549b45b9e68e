#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Delegate.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/BasicStorageView.h"
#include "fyrne/detail/StorageViewAdapter.h"

namespace fyrne {

// The atomic counter entity ids are drawn from. Storages of one family (a main storage and
// the storages layered over it) share one, so ids never collide between them.
using EntityIdCounter = std::atomic<std::uint32_t>;

// The entity/component store: entities with 32-bit ids in a parent tree, each with at most
// one component per registered type. Every consumer talks to a storage through this
// interface, so the operations, their order and their error texts are shared by all
// implementations.
//
// Entity 0 is no entity and, as a parent, the root. Errors are Result values (never
// exceptions); a failed operation changes nothing visible. Operations returning bool or a
// count report a missing entity or component as false or 0.
//
// In-place change of a component value, as one atomic step:
//   lock(); detachComponent(e, T); get(e, T); change the value; update(e, T[, field]); unlock();
// The typed patch<T>() does exactly this.
//
// Locking: on the main storage every operation takes the storage's re-entrant lock, and
// lock()/unlock() let a caller group operations; on single-thread storages both do nothing.
// Storage meets the Lockable requirements, so std::lock_guard works with it.
class Storage {
public:
  // Receives one child of visitChildren(): its id and, for each type read, its component in the
  // order of the types read (null when it has none). The components are valid during the call.
  using ChildVisitor = Delegate<void(EntityId, const ComponentData<>* const*)>;
  // Receives one child of visitChildrenInParts(): the part it belongs to, then as ChildVisitor.
  using PartVisitor = Delegate<void(std::size_t, EntityId, const ComponentData<>* const*)>;
  // The most component types one visitChildren() reads.
  static constexpr std::size_t kMaxVisitReads = 8;
  // The most parts one visitChildrenInParts() splits into, and the fewest children a part gets.
  static constexpr std::size_t kMaxVisitParts = 4;
  static constexpr std::size_t kMinChildrenPerVisitPart = 4096;

  Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  virtual ~Storage();

  // Removes every entity, component, child set and index key; the id counter keeps its value.
  virtual void clear() = 0;
  // A new root-level entity with the next id of the counter.
  virtual EntityId create() = 0;
  // Destroys the entity and all its descendants (children first); the number destroyed, 0
  // when the entity does not exist.
  virtual unsigned long long destroy(EntityId entity) = 0;
  // Destroys all descendants of the entity and keeps it; 0 for entity 0.
  virtual unsigned long long destroyChildren(EntityId entity) = 0;
  // Moves the entity (with its index keys) under the parent (0 = root level). Errors, in
  // this order: "Entity or parent not found", "Can not parent entity to itself", success
  // without change for the current parent, "Reparenting would cause cycle", "Index key
  // collision" (a keyed component of the entity would collide under the new parent).
  virtual Result<Nothing> setParent(EntityId entity, EntityId parent) = 0;
  // The parent; 0 for a root-level or missing entity.
  virtual EntityId getParent(EntityId entity) const = 0;
  // The child of the parent whose component of the type has this index key; a key of another
  // type is first converted to the index field's type. "Component not found".
  virtual Result<EntityId> find(EntityId parent, TypeId type, const Any& key) const = 0;
  // The first child of the parent with a component of the type (any child for type 0), in
  // child-set order. "Component not found".
  virtual Result<EntityId> find(EntityId parent, TypeId type) const = 0;
  // Adds a component sharing the given value; returns the stored component. "Entity not
  // found", "Unknown type", "Component of same type already assigned", "Index key collision".
  virtual Result<ComponentData<>> assign(EntityId entity, const ComponentData<>& data) = 0;
  // Adds the component, or replaces the one of the same type (the stored component then
  // shares the given value). "Entity not found", "Unknown type", "Index key collision".
  virtual Result<ComponentData<>> assignOrUpdate(EntityId entity, const ComponentData<>& data) = 0;
  // Announces that one field of the component was changed in place; false when missing.
  virtual bool update(EntityId entity, TypeId type, FieldId field) = 0;
  // Announces that the component was changed in place; false when missing.
  virtual bool update(EntityId entity, TypeId type) = 0;
  // Removes the component; false when the entity or the component is missing.
  virtual bool remove(EntityId entity, TypeId type) = 0;
  // Removes the component `removed` from every child of the parent that has `required`;
  // both must be non-zero. The number removed.
  virtual unsigned long long removeFromChildren(EntityId parent, TypeId required, TypeId removed) = 0;
  // Removes the component of the type (non-zero) from every child of the parent.
  virtual unsigned long long removeFromChildren(EntityId parent, TypeId type) = 0;
  // One field of the component of the field's owner type, read through its getter. "Entity
  // not found", "Field not found", "Field can not be read", "Component not found".
  virtual Result<Any> getField(EntityId entity, const FieldInfo& field) const = 0;
  // The component, sharing its value. "Entity not found", "Component not found".
  virtual Result<ComponentData<>> get(EntityId entity, TypeId type) const = 0;
  // The component, added with the type's default value when missing. "Entity not found",
  // "Unknown type", "Index key collision".
  virtual Result<ComponentData<>> getOrAssign(EntityId entity, TypeId type) = 0;
  // The entity's component types, ascending; empty for a missing entity.
  virtual std::vector<TypeId> getTypes(EntityId entity) const = 0;
  // The component's index key; the entity id (as an EntityId) for a type without index
  // field. "Entity not found", "Component not found".
  virtual Result<Any> getKey(EntityId entity, TypeId type) const = 0;
  // Writes one field (making a shared value private first). "Invalid Field", "Field can not be
  // set", "Entity not found", "Component not found", "Index key collision", "Field type
  // mismatch". The value is consumed in every case.
  virtual Result<Nothing> setField(EntityId entity, const FieldInfo& field, Any&& value) = 0;
  // The number of entities.
  virtual unsigned long long size() const = 0;
  virtual bool empty() const = 0;
  // The number of children of the parent with a component of the type (all for type 0).
  virtual unsigned long long count(EntityId parent, TypeId type) const = 0;
  // How many ComponentData share the component's value; 0 when missing.
  virtual unsigned long long useCount(EntityId entity, TypeId type) const = 0;
  virtual bool contains(EntityId entity) const = 0;
  // Whether the ancestor is the entity's parent, grandparent, ...; false when either is
  // missing and for the entity itself.
  virtual bool hasAncestor(EntityId entity, EntityId ancestor) const = 0;
  virtual bool has(EntityId entity, TypeId type) const = 0;
  // Every type of the set; false for an empty set.
  virtual bool hasAll(EntityId entity, const TypeSet& types) const = 0;
  // At least one type of the set; false for an empty set.
  virtual bool hasAny(EntityId entity, const TypeSet& types) const = 0;
  // Exactly the types of the set (an empty set matches an entity without components); false
  // for a missing entity.
  virtual bool hasOnly(EntityId entity, const TypeSet& types) const = 0;
  // The children of the parent with the type (all for type 0), copied when called: later
  // changes of the storage do not change the view.
  virtual std::shared_ptr<detail::StorageViewAdapter<1>> view(EntityId parent, TypeId type,
                                                             detail::ViewFlavour<1>) const = 0;
  virtual std::shared_ptr<detail::StorageViewAdapter<0>> view(EntityId parent, TypeId type,
                                                             detail::ViewFlavour<0>) const = 0;
  // Visits the children of the parent with the type (all for type 0), each once, in an order of
  // the storage's choosing (not always view order), handing the visitor each child's
  // components of the types `reads` (at most kMaxVisitReads) without copying them: one pass in
  // place of a view and a get per child and type. Holds the lock for the whole pass; the
  // visitor must not change the storage.
  virtual void visitChildren(EntityId parent, TypeId type, std::span<const TypeId> reads,
                             ChildVisitor visit) const = 0;
  // visitChildren() for long lists, split into consecutive parts 0, 1, ... (at most `parts`,
  // kMaxVisitParts and the processors available, each of about kMinChildrenPerVisitPart
  // children or more) that worker threads read at the same time while the calling thread holds
  // the lock. Part 0 is read on the calling thread; the children of one part come one after
  // another, in order, and the parts in part order give the order of visitChildren(). The
  // visitor must be safe to call for different parts at once and must not call the storage. A
  // pass a storage cannot split is all part 0.
  virtual void visitChildrenInParts(EntityId parent, TypeId type, std::span<const TypeId> reads, std::size_t parts,
                                    PartVisitor visit) const;
  // Every entity, copied when called.
  virtual std::shared_ptr<detail::StorageViewAdapter<1>> view(detail::ViewFlavour<1>) const = 0;
  virtual std::shared_ptr<detail::StorageViewAdapter<0>> view(detail::ViewFlavour<0>) const = 0;
  // Takes and releases the storage's lock (re-entrant on the main storage, nothing elsewhere).
  virtual void lock() const = 0;
  virtual void unlock() const = 0;
  // Copies the entity's subtree (entity 0: every root-level subtree) into the target with the
  // same ids, parents and shared component values.
  virtual void copyTo(EntityId entity, Storage& target, bool notify) const = 0;
  // Puts the entity's components on the target entity (or a matched or new one) and clones
  // its descendants under it with new ids.
  virtual void cloneTo(EntityId entity, Storage& target, EntityId targetEntity, bool notify) const = 0;
  // Creates the entity with this id under the parent, or moves an existing one there. The
  // caller keeps the parent outside the entity's subtree and its index keys unique.
  virtual void createWithId(EntityId entity, EntityId parent, bool notify) = 0;
  // Adds or replaces a component without the checks of assign; the entity must exist.
  virtual void insertComponent(EntityId entity, const ComponentData<>& data, bool notify) = 0;
  // The same on a copy of its own of the ComponentData.
  virtual void putComponent(EntityId entity, const ComponentData<>& data, bool notify) = 0;
  // The id counter this storage draws from.
  virtual EntityIdCounter* getIdCounter() const = 0;
  // The component, sharing its value; the entity and the component must exist.
  virtual ComponentData<> getComponentRef(EntityId entity, TypeId type) const = 0;
  // Makes the component's value private to the storage (copy on write), so that the caller
  // may change it in place; nothing when missing.
  virtual void detachComponent(EntityId entity, TypeId type) = 0;

  // ---- lifetime -------------------------------------------------------------------------------

  // A weak reference to the token this storage owns; it expires when the storage is gone.
  std::weak_ptr<const std::byte> lifetime() const noexcept { return m_lifetimeToken; }
  // A number no other storage of this process has had: the key of the storage's entry in
  // the successor registry, which a storage built later at the same address cannot take.
  unsigned long long generation() const noexcept { return m_generation; }

  // ---- typed access ---------------------------------------------------------------------------

  // The component T, sharing its value; the storage's errors pass unchanged.
  template <typename T>
  Result<ComponentData<T>> get(EntityId entity) const {
    return typed<T>(get(entity, typeInfo<T>().id));
  }

  // The field Member (a bound data member) of the entity's component, as the field's value
  // type; "Field type mismatch" when the value read is not one (or is an absent optional).
  template <auto Member, typename Owner = typename detail::MemberAccess<Member>::Owner>
  auto getField(EntityId entity) const
      -> Result<typename detail::AnyRegisteredType<typename detail::MemberAccess<Member>::Value>::type> {
    using V = typename detail::AnyRegisteredType<typename detail::MemberAccess<Member>::Value>::type;
    Result<Any> read = getField(entity, detail::fieldStatics<Owner, detail::MemberAccess<Member>>().info);
    if (!read) {
      return read.error();
    }
    if (V* value = read->template tryGet<V>()) {
      return std::move(*value);
    }
    return Error("Field type mismatch");
  }

  // Adds the component; the argument keeps its share of the value.
  template <typename T>
    requires(!std::is_same_v<T, Any>)
  Result<ComponentData<T>> assign(EntityId entity, const ComponentData<T>& data) {
    return typed<T>(assign(entity, ComponentData<>(data)));
  }

  template <typename T>
    requires(!std::is_same_v<T, Any>)
  Result<ComponentData<T>> assignOrUpdate(EntityId entity, const ComponentData<T>& data) {
    return typed<T>(assignOrUpdate(entity, ComponentData<>(data)));
  }
  template <typename T>
    requires(!detail::IsComponentData<T>::value)
  Result<ComponentData<T>> assignOrUpdate(EntityId entity, T value) {
    return assignOrUpdate<T>(entity, ComponentData<T>(std::move(value)));
  }
  // Adds or replaces the component with a default T.
  template <typename T>
  Result<ComponentData<T>> assignOrUpdate(EntityId entity) {
    return assignOrUpdate<T>(entity, ComponentData<T>(T{}));
  }

  // Adds a default T when the entity has none; an existing T is left alone. The component is
  // not returned. Holds the lock throughout, so two threads never both assign. "Entity not
  // found".
  template <typename T>
  Result<Nothing> getOrAssign(EntityId entity) {
    std::lock_guard guard(*this);
    if (!contains(entity)) {
      return Error("Entity not found");
    }
    if (!has(entity, typeInfo<T>().id)) {
      (void)assign(entity, ComponentData<>(ComponentData<T>(T{})));
    }
    return Nothing{};
  }

  // The singleton component T: the first root-level entity with a T and its value, created
  // with a default T when there is none. Holds the lock throughout, so two threads never
  // create two singletons.
  template <typename T>
  std::pair<EntityId, ComponentData<T>> assure() {
    std::lock_guard guard(*this);
    if (Result<EntityId> found = find(EntityId{0}, typeInfo<T>().id)) {
      if (Result<ComponentData<T>> existing = get<T>(*found)) {
        return {*found, std::move(*existing)};
      }
    }
    const EntityId newEnt = create();
    FYRNE_ASSERT(newEnt != EntityId{0});
    Result<ComponentData<T>> assignRes = assign<T>(newEnt, ComponentData<T>(T{}));
    FYRNE_ASSERT(assignRes);
    return {newEnt, std::move(*assignRes)};
  }

  // Changes the component T of the entity in place through change(T&) and publishes one
  // update. Copies handed out before keep their old value; no other thread sees the change
  // half done. False, publishing nothing, when the entity has no T.
  template <typename T, typename Change>
    requires std::invocable<Change&, T&>
  bool patch(EntityId entity, Change&& change) {
    const TypeId type = typeInfo<T>().id;
    std::lock_guard guard(*this);
    detachComponent(entity, type);
    Result<ComponentData<T>> current = get<T>(entity);
    if (!current || current->value() == nullptr) {
      return false;
    }
    ComponentData<T> stored = *current;
    change(*stored.value());
    stored.notifyChanged();
    update(entity, type);
    return true;
  }

  // visitChildren() with any callable visit(EntityId, const ComponentData<>* const*).
  template <typename Visit>
    requires std::invocable<Visit&, EntityId, const ComponentData<>* const*>
  void forEachChild(EntityId parent, TypeId type, std::span<const TypeId> reads, Visit&& visit) const {
    using Callable = std::remove_reference_t<Visit>;
    ChildVisitor visitor;
    visitor.connect(
        [](const void* payload, EntityId entity, const ComponentData<>* const* components) {
          (*static_cast<Callable*>(const_cast<void*>(payload)))(entity, components);
        },
        &visit);
    visitChildren(parent, type, reads, visitor);
  }

  // visitChildrenInParts() with any callable visit(std::size_t, EntityId, const ComponentData<>* const*).
  template <typename Visit>
    requires std::invocable<Visit&, std::size_t, EntityId, const ComponentData<>* const*>
  void forEachChildInParts(EntityId parent, TypeId type, std::span<const TypeId> reads, std::size_t parts,
                           Visit&& visit) const {
    using Callable = std::remove_reference_t<Visit>;
    PartVisitor visitor;
    visitor.connect(
        [](const void* payload, std::size_t part, EntityId entity, const ComponentData<>* const* components) {
          (*static_cast<Callable*>(const_cast<void*>(payload)))(part, entity, components);
        },
        &visit);
    visitChildrenInParts(parent, type, reads, parts, visitor);
  }

  // The children of the parent that have a T, as buffered now.
  template <typename T, typename Handle = BasicEntityHandle<0>>
  detail::BasicStorageView<0, Handle> view(EntityId parent) const {
    return detail::BasicStorageView<0, Handle>(view(parent, typeInfo<T>().id, detail::ViewFlavour<0>{}));
  }

private:
  // The typed form of a storage result; a failed conversion is raised as an exception, which
  // a storage returning the component of T's id never causes.
  template <typename T>
  static Result<ComponentData<T>> typed(Result<ComponentData<>>&& untyped) {
    if (!untyped) {
      return untyped.error();
    }
    // Hands the storage's share over: no second reference count step.
    return std::move(*untyped).template get<T>().value();
  }

  std::shared_ptr<std::byte> m_lifetimeToken;
  unsigned long long m_generation;
};

}  // namespace fyrne
