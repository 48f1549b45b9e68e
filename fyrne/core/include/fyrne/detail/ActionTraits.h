#pragma once

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/detail/TypeData.h"

namespace fyrne::detail {

// What the typed templates learn from an action type T's call operator: the result type R
// (Nothing for a body that returns nothing or Result<Nothing>) and whether the body may fail
// (it returns a Result).
template <typename Return>
struct ActionValueOf {
  using type = Return;
};
template <>
struct ActionValueOf<void> {
  using type = Nothing;
};
template <typename V>
struct ActionValueOf<Result<V>> {
  using type = V;
};

// Empty for a type that is no action, so that naming its members in a signature is a
// substitution failure: the typed run templates then simply drop out of overload resolution
// for other arguments (fyrne::Any among them) on every compiler.
template <typename T>
struct ActionTraits {};

template <typename T>
  requires Callable<T>
struct ActionTraits<T> {
  using Return = std::remove_cvref_t<typename ActionCall<T>::ReturnType>;
  static constexpr bool kFallible = IsResult<Return>::value;
  using ResultType = typename ActionValueOf<Return>::type;
  // What run<T> returns: Result<R> for a fallible action, R otherwise.
  using RunResult = std::conditional_t<kFallible, Result<ResultType>, ResultType>;
};

// Takes the value of a successful run out as R: a held R or an engaged optional R. For R =
// Nothing an empty value counts too: a body or hook that succeeded without a value.
template <typename R>
std::optional<R> takeActionValue(Any& value) {
  if constexpr (std::is_same_v<R, Any>) {
    return std::move(value);
  } else {
    if constexpr (std::is_same_v<R, Nothing>) {
      if (value.empty()) {
        return Nothing{};
      }
    }
    return value.tryTake<R>();
  }
}

// The same without taking the value (the result a handle keeps stays intact).
template <typename R>
std::optional<R> copyActionValue(const Any& value) {
  if constexpr (std::is_same_v<R, Any>) {
    return value;
  } else {
    if constexpr (std::is_same_v<R, Nothing>) {
      if (value.empty()) {
        return Nothing{};
      }
    }
    if (const R* held = value.tryGet<R>()) {
      return *held;
    }
    return std::nullopt;
  }
}

// The signature of a non-generic callable, through std::function's deduction guides.
template <typename F>
struct CallableTraits : CallableTraits<decltype(std::function{std::declval<F>()})> {};
template <typename Ret, typename... Args>
struct CallableTraits<std::function<Ret(Args...)>> {
  using Return = Ret;
  using Arguments = std::tuple<Args...>;
  static constexpr std::size_t kArity = sizeof...(Args);
};

}  // namespace fyrne::detail
