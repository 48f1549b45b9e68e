#pragma once

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "fyrne/Error.h"
#include "fyrne/Nothing.h"

namespace fyrne {

// The outcome of an operation that can fail: a T (success) or an Error (failure). Reading the
// value of a failure throws std::runtime_error with the error's message; error() of a
// success yields the shared "Result is not an error!" instead of throwing. A valueless
// Result (left by an exception during a change) throws std::bad_variant_access from every
// accessor.
template <typename T>
class Result {
  static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, Error>);

public:
  // A successful Result<Nothing>.
  Result()
    requires std::is_same_v<T, Nothing>
      : m_value(std::in_place_index<0>) {}

  Result(const T& value) : m_value(std::in_place_index<0>, value) {}        // NOLINT
  Result(T&& value) : m_value(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  // A value of another type that T is built from (not a text literal: that is an error).
  template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Error> && !std::is_array_v<std::remove_cvref_t<U>> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : m_value(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT

  Result(const Error& error) : m_value(std::in_place_index<1>, error) {}        // NOLINT
  Result(Error&& error) : m_value(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  // A failure with a static message text, for fixed messages.
  template <std::size_t N>
  Result(const char (&literal)[N]) : m_value(std::in_place_index<1>, literal) {}  // NOLINT

  // A Result<Nothing> from a Result of another type: success drops the value, a failure
  // copies the error, a valueless Result stays valueless.
  template <typename U>
    requires(std::is_same_v<T, Nothing> && !std::is_same_v<U, Nothing>)
  Result(const Result<U>& other)  // NOLINT(google-explicit-constructor)
      : m_value(std::in_place_index<0>) {
    if (other.hasError()) {
      m_value.template emplace<1>(other.error());
    } else if (other.isValueless()) {
      makeValueless();
    }
  }

  bool hasValue() const noexcept { return m_value.index() == 0; }
  bool hasError() const noexcept { return m_value.index() == 1; }
  bool isValueless() const noexcept { return m_value.valueless_by_exception(); }
  explicit operator bool() const noexcept { return hasValue(); }

  T& value() & { return std::get<0>(checkValue()); }
  const T& value() const& { return std::get<0>(const_cast<Result*>(this)->checkValue()); }
  T&& value() && { return std::get<0>(std::move(checkValue())); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The error; for a success the shared "Result is not an error!".
  const Error& error() const {
    if (m_value.index() == 0) {
      return detail::notAnError();
    }
    return std::get<1>(m_value);
  }
  // The error; for a success std::runtime_error "Not an error".
  const Error& checkedError() const {
    if (m_value.index() == 0) {
      throw std::runtime_error("Not an error");
    }
    return std::get<1>(m_value);
  }

private:
  std::variant<T, Error>& checkValue() {
    if (m_value.index() == 1) {
      std::get<1>(m_value).raise();
    }
    return m_value;
  }

  void makeValueless() {
    struct Thrower {
      operator T() const { throw 0; }  // NOLINT
    };
    try {
      m_value.template emplace<0>(Thrower{});
    } catch (int) {
    }
  }

  std::variant<T, Error> m_value;
};

}  // namespace fyrne
