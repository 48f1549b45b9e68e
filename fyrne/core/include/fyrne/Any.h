#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ConversionIndex.h"

namespace fyrne {
namespace detail {

// Values up to this size (and alignment) whose move cannot throw sit inline in an Any;
// optional texts, dictionaries and arrays fit, so they cost no allocation of their own.
inline constexpr std::size_t kAnyInlineSize = 48;
inline constexpr std::size_t kAnyInlineAlign = alignof(std::max_align_t);

template <typename V>
inline constexpr bool kAnyStoresInline = sizeof(V) <= kAnyInlineSize && alignof(V) <= kAnyInlineAlign &&
                                         std::is_nothrow_move_constructible_v<V>;

union AnyStorage {
  alignas(kAnyInlineAlign) std::byte buffer[kAnyInlineSize];
  void* heap;
};

// What an Any recorded when a value was stored: the value's own run-time type and how to
// copy, move and destroy it.
struct AnyHolderOps {
  const std::type_info* type;
  void (*destroy)(AnyStorage& storage) noexcept;
  void (*copy)(const AnyStorage& from, AnyStorage& to);
  // Moves the value into `to`; `from` holds nothing afterwards.
  void (*move)(AnyStorage& from, AnyStorage& to) noexcept;
  // The size of a value that lies in an allocation of its own; 0 for one held inline.
  std::size_t heapSize;
};

template <typename V>
struct AnyHolder {
  static V* get(AnyStorage& storage) noexcept {
    if constexpr (kAnyStoresInline<V>) {
      return std::launder(reinterpret_cast<V*>(storage.buffer));
    } else {
      return static_cast<V*>(storage.heap);
    }
  }
  static const V* get(const AnyStorage& storage) noexcept {
    return get(const_cast<AnyStorage&>(storage));
  }
  template <typename... Args>
  static void create(AnyStorage& storage, Args&&... args) {
    if constexpr (kAnyStoresInline<V>) {
      ::new (static_cast<void*>(storage.buffer)) V(std::forward<Args>(args)...);
    } else {
      storage.heap = new V(std::forward<Args>(args)...);
    }
  }
  static void destroy(AnyStorage& storage) noexcept {
    if constexpr (kAnyStoresInline<V>) {
      get(storage)->~V();
    } else {
      delete get(storage);
    }
  }
  static void copy(const AnyStorage& from, AnyStorage& to) { create(to, *get(from)); }
  static void move(AnyStorage& from, AnyStorage& to) noexcept {
    if constexpr (kAnyStoresInline<V>) {
      create(to, std::move(*get(from)));
      get(from)->~V();
    } else {
      to.heap = from.heap;
      from.heap = nullptr;
    }
  }
  static constexpr AnyHolderOps kOps{&typeid(V), &destroy, &copy, &move, kAnyStoresInline<V> ? 0 : sizeof(V)};
};

// The registered type an Any of V stands for: V itself, or T for an optional T.
template <typename V>
struct AnyRegisteredType {
  using type = V;
};
template <typename T>
struct AnyRegisteredType<std::optional<T>> {
  using type = T;
};

}  // namespace detail

// A value of any registered type together with the record of that type. The value is a T
// or an optional T (how optional fields travel); an absent optional is an absent value of
// type T. Casts compare the held value's own run-time type and never consult the type
// database; equality, order, hash and conversion go through the record's operation table.
class Any {
public:
  // The empty Any: no value, the invalid record.
  Any() noexcept : m_type(&TypeInfo::invalid()) {}

  Any(const Any& other) : m_type(other.m_type) {
    if (other.m_ops != nullptr) {
      other.m_ops->copy(other.m_storage, m_storage);
      m_ops = other.m_ops;
    }
  }

  // The source is left empty, with the invalid record.
  Any(Any&& other) noexcept : m_type(other.m_type) {
    if (other.m_ops != nullptr) {
      other.m_ops->move(other.m_storage, m_storage);
      m_ops = std::exchange(other.m_ops, nullptr);
    }
    other.m_type = &TypeInfo::invalid();
  }

  // Holds a T (or an optional T) under T's own record. No lookup or registration happens.
  template <typename T, typename V = std::decay_t<T>>
    requires(!std::is_same_v<V, Any> && !std::is_same_v<V, const char*> && !std::is_same_v<V, char*>)
  Any(T&& value)  // NOLINT(google-explicit-constructor)
      : m_type(&detail::typeRecord<typename detail::AnyRegisteredType<V>::type>()) {
    static_assert(!std::is_same_v<V, long> && !std::is_same_v<V, unsigned long>,
                  "Int64 and UInt64 are long long and unsigned long long; cast the value");
    static_assert(std::is_copy_constructible_v<V>, "values held in an Any must be copyable");
    static_assert(!std::is_same_v<V, std::optional<Any>>, "an Any cannot hold an optional Any");
    detail::AnyHolder<V>::create(m_storage, std::forward<T>(value));
    m_ops = &detail::AnyHolder<V>::kOps;
  }

  // A text literal or pointer is held as a String.
  Any(const char* text) : Any(std::string(text != nullptr ? text : "")) {}  // NOLINT

  Any& operator=(const Any& other) {
    if (this != &other) {
      Any copy(other);
      *this = std::move(copy);
    }
    return *this;
  }

  // Destroys the held value first; the source is left empty.
  Any& operator=(Any&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.m_ops != nullptr) {
        other.m_ops->move(other.m_storage, m_storage);
        m_ops = std::exchange(other.m_ops, nullptr);
      }
      m_type = std::exchange(other.m_type, &TypeInfo::invalid());
    }
    return *this;
  }

  ~Any() { destroyValue(); }

  // Drops the value; the Any is empty afterwards.
  void reset() noexcept {
    destroyValue();
    m_type = &TypeInfo::invalid();
  }

  // The record of the registered type the value stands for.
  const TypeInfo& type() const noexcept { return *m_type; }
  // Whether the holder holds nothing at all (not even an absent optional).
  bool empty() const noexcept { return m_ops == nullptr; }

  // True when the held value is a T or an optional T, present or not.
  template <typename T>
  bool is() const noexcept {
    return holds<T>() || holds<std::optional<T>>();
  }
  // True when the held value is a T itself, not an optional T.
  template <typename T>
  bool isExactly() const noexcept {
    return holds<T>();
  }

  // The held T, or the content of a held engaged optional T; null otherwise. Never converts.
  template <typename T>
  static T* tryGet(Any* any) noexcept {
    if (any == nullptr) {
      return nullptr;
    }
    if (any->holds<T>()) {
      return any->raw<T>();
    }
    if (any->holds<std::optional<T>>()) {
      auto* optional = any->raw<std::optional<T>>();
      return optional->has_value() ? &**optional : nullptr;
    }
    return nullptr;
  }
  template <typename T>
  static const T* tryGet(const Any* any) noexcept {
    return tryGet<T>(const_cast<Any*>(any));
  }
  template <typename T>
  T* tryGet() noexcept {
    return tryGet<T>(this);
  }
  template <typename T>
  const T* tryGet() const noexcept {
    return tryGet<T>(this);
  }

  // Moves a held T out (present), or a held optional T as it is (maybe absent); the Any is
  // empty afterwards. Anything else gives an absent result and leaves the Any unchanged.
  template <typename T>
  std::optional<T> tryTake() {
    std::optional<T> result;
    if (holds<T>()) {
      result.emplace(std::move(*raw<T>()));
    } else if (holds<std::optional<T>>()) {
      result = std::move(*raw<std::optional<T>>());
    } else {
      return result;
    }
    reset();
    return result;
  }

  // A copy of a held T or optional T (an absent optional stays absent, nothing is converted);
  // otherwise the converter registered from this value's type into T, if any.
  template <typename T>
  std::optional<T> tryConvert() const {
    if (holds<T>()) {
      return *raw<T>();
    }
    if (holds<std::optional<T>>()) {
      return *raw<std::optional<T>>();
    }
    if (m_type->isValid()) {
      const auto& index = detail::ConversionIndex<T>::get().to;
      if (auto it = index.find(m_type); it != index.end()) {
        return it->second(*this);
      }
    }
    return std::nullopt;
  }

  // Stores `value` as an Any of `target`: unchanged when target is S's own record, otherwise
  // through S's conversion into target. False, leaving this Any as it was, without a route.
  template <typename S>
  bool convertFrom(const S& value, const TypeInfo& target) {
    if (&target == &detail::typeRecord<S>()) {
      *this = Any(value);
      return true;
    }
    const auto& index = detail::ConversionIndex<S>::get().from;
    if (auto it = index.find(&target); it != index.end()) {
      return it->second(value, *this);
    }
    return false;
  }
  // Text read as a value of `target` (a String target stores the text itself).
  bool fromString(std::string_view text, const TypeInfo& target) {
    return convertFrom(std::string(text), target);
  }

  // Equality under the value's type: two empty Anys are equal; records without an equality
  // of their own compare field by field; any other type without one is never equal.
  bool equals(const Any& other) const;
  // Strict order under the value's type; a type without an order is an assertion.
  bool less(const Any& other) const;
  // 64-bit FNV-1a under the value's type; 0 for the empty Any; a type without a hash is an
  // assertion.
  std::uint64_t hash() const;
  // The value as an Any of `target`: a copy for its own type or the Any type, a conversion
  // otherwise, the empty Any without a route.
  Any convertTo(const TypeInfo* target) const;
  // Whether a present value is held.
  bool hasValue() const;
  // Runs the constraint of every field of the value's type over the held record.
  void applyFieldConstraints();

  friend bool operator==(const Any& a, const Any& b) { return a.equals(b); }

  // Asks the processor to load a value held on the heap (its first four cache lines) into its
  // cache ahead of a read, so a pass over many components can overlap their memory loads.
  void prefetch() const noexcept {
    if (m_ops == nullptr) {
      return;
    }
    constexpr std::size_t kLine = 64;
    const std::size_t size = std::min<std::size_t>(m_ops->heapSize, 4 * kLine);
    for (std::size_t offset = 0; offset < size; offset += kLine) {
      __builtin_prefetch(static_cast<const char*>(m_storage.heap) + offset);
    }
  }

private:
  template <typename V>
  bool holds() const noexcept {
    return m_ops != nullptr && (m_ops == &detail::AnyHolder<V>::kOps || *m_ops->type == typeid(V));
  }
  template <typename V>
  V* raw() noexcept {
    return detail::AnyHolder<V>::get(m_storage);
  }
  template <typename V>
  const V* raw() const noexcept {
    return detail::AnyHolder<V>::get(m_storage);
  }
  void destroyValue() noexcept {
    if (m_ops != nullptr) {
      m_ops->destroy(m_storage);
      m_ops = nullptr;
    }
  }

  detail::AnyStorage m_storage;
  const detail::AnyHolderOps* m_ops = nullptr;
  const TypeInfo* m_type;
};

}  // namespace fyrne
