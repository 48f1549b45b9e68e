#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ThreadSanitizer.h"

namespace fyrne {

template <typename T>
class ComponentData;

namespace detail {
template <typename T>
struct IsComponentData : std::false_type {};
template <typename T>
struct IsComponentData<ComponentData<T>> : std::true_type {};
}  // namespace detail

// One component value as storages hold it and hand it out: a shared Any (value and type
// record in one allocation) plus a direct pointer to the value. Copies share the value, so
// handing a component out never copies it; a writer that must not disturb other holders
// calls detach() first (copy on write).
//
// ComponentData<> (T = Any) is the untyped form the storage interface passes around; its
// value pointer is the held Any. ComponentData<T> is the typed form; its value pointer is
// the T inside the held Any (a T, or the content of an engaged optional T), null otherwise.
//
// Invariant: the shared value is never null, except in an object that was moved from, which
// may only be destroyed or assigned to. Every other use of it is an assertion.
template <typename T = Any>
class ComponentData {
  static constexpr bool kUntyped = std::is_same_v<T, Any>;

public:
  using ValueType = T;

  // The untyped form holding a copy of `value`; the type's field constraints run over it.
  explicit ComponentData(const Any& value)
    requires kUntyped
      : m_data(std::make_shared<Any>(value)) {
    m_value = lookup();
    notifyChanged();
  }
  // The same, taking over `value`'s content; `value` is left empty.
  explicit ComponentData(Any&& value)
    requires kUntyped
      : m_data(std::make_shared<Any>(std::move(value))) {
    m_value = lookup();
    notifyChanged();
  }
  // The untyped form holding a value of a registered type under that type's record.
  template <typename U>
    requires(kUntyped && !std::is_same_v<std::decay_t<U>, Any> && !detail::IsComponentData<std::decay_t<U>>::value)
  explicit ComponentData(U&& value) : m_data(std::make_shared<Any>(std::forward<U>(value))) {
    m_value = lookup();
    notifyChanged();
  }
  // The typed form holding `value`; the type's field constraints run over it.
  explicit ComponentData(T value)
    requires(!kUntyped)
      : m_data(std::make_shared<Any>(std::move(value))) {
    m_value = lookup();
    notifyChanged();
  }

  // The untyped form of a typed value: shares it.
  template <typename U>
    requires(kUntyped && !std::is_same_v<U, Any>)
  ComponentData(const ComponentData<U>& typed)  // NOLINT(google-explicit-constructor)
      : m_data(checked(typed.m_data)) {
    m_value = lookup();
  }

  ComponentData(const ComponentData& other) : m_data(checked(other.m_data)), m_value(other.m_value) {}
  // The source is left without a value.
  ComponentData(ComponentData&& other) noexcept : m_data(std::move(checked(other.m_data))), m_value(other.m_value) {
    other.m_value = nullptr;
  }
  ComponentData& operator=(const ComponentData& other) {
    if (this != &other) {
      letGo();
      m_data = checked(other.m_data);
      m_value = other.m_value;
    }
    return *this;
  }
  // The source is left without a value.
  ComponentData& operator=(ComponentData&& other) noexcept {
    if (this != &other) {
      letGo();
      m_data = std::move(checked(other.m_data));
      m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
  }
  ~ComponentData() { letGo(); }

  // The held Any.
  Any* data() const {
    FYRNE_ASSERT(m_data != nullptr);
    return m_data.get();
  }
  // The record of the held value's type.
  const TypeInfo& type() const {
    FYRNE_ASSERT(m_data != nullptr);
    return m_data->type();
  }
  // The value: the held Any (untyped form) or the T inside it (typed form; null when the
  // held value is an absent optional). Writing through it changes the value of every holder.
  T* value() const {
    FYRNE_ASSERT(m_data != nullptr);
    return m_value;
  }
  T* operator->() const { return value(); }
  T& operator*() const { return *value(); }

  // How many ComponentData share the value.
  long useCount() const {
    FYRNE_ASSERT(m_data != nullptr);
    return m_data.use_count();
  }

  // The typed form sharing this value. "Invalid type" when U is not registered (tested
  // first, so also on a moved-from object); "Component type mismatch" when the held value is
  // of another type.
  template <typename U>
  Result<ComponentData<U>> get() const& {
    if (auto error = typeError<U>()) {
      return std::move(*error);
    }
    return ComponentData<U>(m_data);
  }
  // The same, handing this share of the value over instead of taking another; on success this
  // object is left without a value.
  template <typename U>
  Result<ComponentData<U>> get() && {
    if (auto error = typeError<U>()) {
      return std::move(*error);
    }
    m_value = nullptr;
    return ComponentData<U>(std::move(m_data));
  }

  // Runs the field constraints of the value's type over the value.
  void notifyChanged() {
    FYRNE_ASSERT(m_data != nullptr);
    m_data->applyFieldConstraints();
  }

  // Gives this ComponentData a copy of the value of its own, so that later writes through it
  // do not reach the other holders; returns the new Any. Runs no field constraints.
  Any* detach() {
    FYRNE_ASSERT(m_data != nullptr);
    auto copy = std::make_shared<Any>(*m_data);
    letGo();
    m_data = std::move(copy);
    m_value = lookup();
    return m_data.get();
  }

  // Readies the value for a write in place: a copy of its own (detach()) when another holder
  // shares it. When none does, the holders that let go of it on other threads may have read it
  // just before: their release of the count is ordered, but the count is read without order, so
  // a fence orders the write after those reads.
  void own() {
    if (useCount() > 1) {
      detach();
      return;
    }
    if constexpr (detail::kThreadSanitizer) {
      detail::tsanAcquire(m_data.get());  // it does not see fences
    } else {
      std::atomic_thread_fence(std::memory_order_acquire);
    }
  }

private:
  template <typename U>
  friend class ComponentData;

  // Before this holder drops its share: its reads of the value come before a write by the
  // holder that own()s it next.
  void letGo() const noexcept {
    if (m_data != nullptr) {
      detail::tsanRelease(m_data.get());
    }
  }

  // Shares a value found by get<U>(); no field constraints run.
  explicit ComponentData(std::shared_ptr<Any> data) : m_data(std::move(data)) { m_value = lookup(); }

  // Why get<U>() fails, if it does.
  template <typename U>
  std::optional<Error> typeError() const {
    const TypeInfo& wanted = typeInfo<U>();
    if (wanted.id == TypeId{0}) {
      return Error("Invalid type");
    }
    FYRNE_ASSERT(m_data != nullptr);
    if (!(m_data->type() == wanted)) {
      return Error("Component type mismatch");
    }
    return std::nullopt;
  }

  static const std::shared_ptr<Any>& checked(const std::shared_ptr<Any>& data) {
    FYRNE_ASSERT(data != nullptr, "use of a moved-from ComponentData");
    return data;
  }
  static std::shared_ptr<Any>& checked(std::shared_ptr<Any>& data) {
    FYRNE_ASSERT(data != nullptr, "use of a moved-from ComponentData");
    return data;
  }

  T* lookup() const noexcept {
    if constexpr (kUntyped) {
      return m_data.get();
    } else {
      return Any::tryGet<T>(m_data.get());
    }
  }

  std::shared_ptr<Any> m_data;
  T* m_value = nullptr;
};

}  // namespace fyrne
