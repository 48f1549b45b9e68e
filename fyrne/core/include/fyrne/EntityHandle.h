#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/StorageRegistry.h"

namespace fyrne {

template <typename T>
class ComponentHandle;

// One entity of one storage, kept beyond a single storage call. The handle holds a weak
// reference to the storage's lifetime token: when the storage is gone it follows the calling
// thread's successor registry (a committed staging storage hands its entities to its
// reference storage) and rebinds itself to the living successor, keeping the entity id.
//
// Every operation checks isStorageAlive() first and answers "Storage was destroyed" (Result
// operations), false or 0, or does nothing, when the storage is gone for good. A handle is a
// value: copies are independent, and one handle must not be used by two threads at once.
template <int Flavour>
class BasicEntityHandle {
public:
  // A handle of no entity in no storage.
  BasicEntityHandle() = default;
  // A handle of the entity in the storage (null: no storage).
  BasicEntityHandle(EntityId entity, Storage* storage)
      : m_entity(entity),
        m_storage(storage),
        m_lifetime(storage != nullptr ? storage->lifetime() : std::weak_ptr<const std::byte>{}),
        m_generation(storage != nullptr ? storage->generation() : 0) {}
  // A handle of the entity in the storage that `other` refers to, without touching that
  // storage (it may be gone already).
  BasicEntityHandle(EntityId entity, const BasicEntityHandle& other)
      : m_entity(entity), m_storage(other.m_storage), m_lifetime(other.m_lifetime), m_generation(other.m_generation) {}

  EntityId entity() const noexcept { return m_entity; }
  // The storage the handle is bound to; not checked: call isStorageAlive() first.
  Storage* storage() const noexcept { return m_storage; }

  // Whether the storage lives, after following successors of a destroyed storage (which
  // rebinds the handle). Never fails.
  bool isStorageAlive() const {
    if (!m_lifetime.expired()) {
      return true;
    }
    if (m_storage == nullptr) {
      return false;
    }
    std::optional<detail::StorageRegistry::Successor> successor =
        detail::StorageRegistry::instance().findLiveSuccessor(m_generation);
    if (!successor) {
      return false;
    }
    m_storage = successor->storage;
    m_generation = successor->generation;
    m_lifetime = std::move(successor->lifetime);
    return !m_lifetime.expired();
  }

  // Adds the component to the entity; the handle with the stored component.
  Result<ComponentHandle<Any>> assign(const ComponentData<>& data) const;
  // Adds or replaces the component.
  Result<ComponentHandle<Any>> assignOrUpdate(const ComponentData<>& data) const;
  // The component, added with the type's default value when missing.
  Result<ComponentHandle<Any>> getOrAssign(TypeId type) const;

  // Removes the component, if any.
  void remove(TypeId type) const {
    if (isStorageAlive()) {
      m_storage->remove(m_entity, type);
    }
  }
  // Writes one field; the value is consumed also when the storage is gone.
  Result<Nothing> setField(const FieldInfo& field, Any&& value) const {
    Any consumed = std::move(value);
    if (!isStorageAlive()) {
      return Error("Storage was destroyed");
    }
    return m_storage->setField(m_entity, field, std::move(consumed));
  }
  bool has(TypeId type) const { return isStorageAlive() && m_storage->has(m_entity, type); }
  bool hasAny(const TypeSet& types) const { return isStorageAlive() && m_storage->hasAny(m_entity, types); }
  // The number of the entity's children with a component of the type (all for type 0).
  unsigned long long count(TypeId type) const { return isStorageAlive() ? m_storage->count(m_entity, type) : 0; }

  template <typename T>
  bool has() const {
    return has(typeInfo<T>().id);
  }
  // The component T with this handle; the storage's errors pass unchanged.
  template <typename T>
  Result<ComponentHandle<T>> get() const;

private:
  EntityId m_entity{0};
  // Rebinding to a successor is a repair that keeps the entity the handle names, so the
  // const operations may do it.
  mutable Storage* m_storage = nullptr;
  mutable std::weak_ptr<const std::byte> m_lifetime;
  mutable unsigned long long m_generation = 0;
};

// The handle application code and scripts use.
using EntityHandle = BasicEntityHandle<0>;

}  // namespace fyrne

// The operations above that produce component handles are defined with ComponentHandle.
#include "fyrne/ComponentHandle.h"  // IWYU pragma: export
