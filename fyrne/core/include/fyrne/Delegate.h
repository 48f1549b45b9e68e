#pragma once

#include <fyrne/Assert.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace fyrne {

template <typename Signature>
class Delegate;

// A non-owning callable: a function pointer plus an optional instance (or payload) pointer,
// two words in all, trivially copyable. It can be bound to
//   - a free function or anything invocable with Args:          d.connect<&freeFn>();
//   - a member (or a free function taking the instance first):  d.connect<&T::member>(instance);
//   - a function taking a payload pointer first:                d.connect(&fn, payload);
// The instance is not owned and must outlive every call.
//
// Two delegates compare equal when they bind the same function and the same instance.
// Delegates bound through connect<Candidate>() call through one function generated per
// candidate (and instance type), so equal candidates give equal delegates.
template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  using result_type = R;
  // Shape of the stored function: the instance (or payload) pointer, then the arguments.
  using Function = R(const void*, Args...);

  constexpr Delegate() noexcept = default;

  constexpr explicit Delegate(Function* fn, const void* payload = nullptr) noexcept
      : m_function(fn), m_instance(payload) {}

  template <auto Candidate>
    requires std::is_invocable_r_v<R, decltype(Candidate), Args...>
  constexpr void connect() noexcept {
    m_function = &callFree<Candidate>;
    m_instance = nullptr;
  }

  template <auto Candidate, typename T>
    requires(!std::is_pointer_v<T> && (std::is_invocable_r_v<R, decltype(Candidate), T&, Args...> ||
                                       std::is_invocable_r_v<R, decltype(Candidate), T*, Args...>))
  constexpr void connect(T& instance) noexcept {
    m_function = &callBound<Candidate, T>;
    m_instance = std::addressof(instance);
  }

  template <auto Candidate, typename T>
    requires(std::is_invocable_r_v<R, decltype(Candidate), T&, Args...> ||
             std::is_invocable_r_v<R, decltype(Candidate), T*, Args...>)
  constexpr void connect(T* instance) noexcept {
    FYRNE_ASSERT(instance != nullptr);
    m_function = &callBound<Candidate, T>;
    m_instance = instance;
  }

  constexpr void connect(Function* fn, const void* payload = nullptr) noexcept {
    m_function = fn;
    m_instance = payload;
  }

  constexpr void reset() noexcept {
    m_function = nullptr;
    m_instance = nullptr;
  }

  // The bound instance or payload (null for free functions).
  constexpr const void* instance() const noexcept { return m_instance; }
  // The stored function; together with instance() it identifies the delegate.
  constexpr Function* function() const noexcept { return m_function; }

  constexpr explicit operator bool() const noexcept { return m_function != nullptr; }

  R operator()(Args... args) const {
    FYRNE_ASSERT(m_function != nullptr, "calling an empty Delegate");
    return m_function(m_instance, std::forward<Args>(args)...);
  }

  friend constexpr bool operator==(const Delegate& a, const Delegate& b) noexcept = default;

 private:
  template <auto Candidate>
  static R callFree(const void*, Args... args) {
    if constexpr (std::is_void_v<R>) {
      static_cast<void>(std::invoke(Candidate, std::forward<Args>(args)...));
    } else {
      return std::invoke(Candidate, std::forward<Args>(args)...);
    }
  }

  template <auto Candidate, typename T>
  static R callBound(const void* instance, Args... args) {
    T* object = static_cast<T*>(const_cast<void*>(instance));
    if constexpr (std::is_invocable_r_v<R, decltype(Candidate), T&, Args...>) {
      if constexpr (std::is_void_v<R>) {
        static_cast<void>(std::invoke(Candidate, *object, std::forward<Args>(args)...));
      } else {
        return std::invoke(Candidate, *object, std::forward<Args>(args)...);
      }
    } else {
      if constexpr (std::is_void_v<R>) {
        static_cast<void>(std::invoke(Candidate, object, std::forward<Args>(args)...));
      } else {
        return std::invoke(Candidate, object, std::forward<Args>(args)...);
      }
    }
  }

  Function* m_function = nullptr;
  const void* m_instance = nullptr;
};

}  // namespace fyrne
