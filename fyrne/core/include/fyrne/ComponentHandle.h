#pragma once

#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"

namespace fyrne {

// An entity handle together with one component of that entity. It keeps the last value it
// read: get() refreshes it from the storage and falls back to what it holds when the storage,
// the entity or the component is gone. ComponentHandle<T> holds the typed form,
// ComponentHandle<> the untyped one that the untyped handle operations return.
template <typename T = Any>
class ComponentHandle : public BasicEntityHandle<0> {
  static constexpr bool kUntyped = std::is_same_v<T, Any>;

public:
  // Reads the component T of the handle's entity; when that fails for any reason (storage
  // gone, entity or component missing) holds a default T that is stored nowhere.
  explicit ComponentHandle(const BasicEntityHandle<0>& handle)
    requires(!kUntyped)
      : BasicEntityHandle<0>(handle), m_data(read(*this)) {}

  // The handle with a component already read.
  ComponentHandle(const BasicEntityHandle<0>& handle, ComponentData<T> data)
      : BasicEntityHandle<0>(handle), m_data(std::move(data)) {}

  using BasicEntityHandle<0>::get;

  // Refreshes the held value from the storage (an error keeps the held one) and returns it:
  // the last value read successfully, or the default the handle was made with. Null only
  // when the held value is an absent optional.
  T* get() {
    if (entity() != EntityId{0} && isStorageAlive()) {
      Result<ComponentData<>> fresh = storage()->get(entity(), componentType());
      if (fresh) {
        if constexpr (kUntyped) {
          m_data = std::move(*fresh);
        } else if (Result<ComponentData<T>> typed = fresh->template get<T>()) {
          m_data = std::move(*typed);
        }
      }
    }
    return m_data.value();
  }

  // The held component as last read, without refreshing.
  const ComponentData<T>& data() const noexcept { return m_data; }

private:
  TypeId componentType() const {
    if constexpr (kUntyped) {
      return m_data.type().id;
    } else {
      return typeInfo<T>().id;
    }
  }

  static ComponentData<T> read(const BasicEntityHandle<0>& handle) {
    if (Result<ComponentHandle<T>> found = handle.template get<T>()) {
      return found->m_data;
    }
    return ComponentData<T>(T{});
  }

  ComponentData<T> m_data;
};

// ---- the entity handle's operations that produce component handles -----------------------------

template <int Flavour>
Result<ComponentHandle<Any>> BasicEntityHandle<Flavour>::assign(const ComponentData<>& data) const {
  if (!isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  Result<ComponentData<>> stored = m_storage->assign(m_entity, data);
  if (!stored) {
    return stored.error();
  }
  return ComponentHandle<Any>(BasicEntityHandle<0>(m_entity, m_storage), std::move(*stored));
}

template <int Flavour>
Result<ComponentHandle<Any>> BasicEntityHandle<Flavour>::assignOrUpdate(const ComponentData<>& data) const {
  if (!isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  Result<ComponentData<>> stored = m_storage->assignOrUpdate(m_entity, data);
  if (!stored) {
    return stored.error();
  }
  return ComponentHandle<Any>(BasicEntityHandle<0>(m_entity, m_storage), std::move(*stored));
}

template <int Flavour>
Result<ComponentHandle<Any>> BasicEntityHandle<Flavour>::getOrAssign(TypeId type) const {
  if (!isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  Result<ComponentData<>> stored = m_storage->getOrAssign(m_entity, type);
  if (!stored) {
    return stored.error();
  }
  return ComponentHandle<Any>(BasicEntityHandle<0>(m_entity, m_storage), std::move(*stored));
}

template <int Flavour>
template <typename T>
Result<ComponentHandle<T>> BasicEntityHandle<Flavour>::get() const {
  if (!isStorageAlive()) {
    return Error("Storage was destroyed");
  }
  Result<ComponentData<T>> stored = m_storage->template get<T>(m_entity);
  if (!stored) {
    return stored.error();
  }
  return ComponentHandle<T>(BasicEntityHandle<0>(m_entity, m_storage), std::move(*stored));
}

}  // namespace fyrne
