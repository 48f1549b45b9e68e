#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace fyrne::script {

// The failures of the readers and writers of script values. The numbers and texts are seen by
// scripts and logs, so they never change.
enum class LuaErrorCode : int {
  kOk = 0,
  kClassNotRegistered = 1,
  kStackOverflow = 2,
  kInvokeFailed = 3,
  kIntegerOverflow = 4,
  kFloatOverflow = 5,
  kInvalidTypeCast = 6,
  kInvalidTableSizeInCast = 7,
  kYieldOutsideCoroutine = 8,
  kCoroutineFinished = 9,
};

// "The class is not registered in LuaBridge", "The lua stack has overflow", "The lua function
// invocation raised an error", "The native integer can't fit inside a lua integer", "The native
// floating point can't fit inside a lua number", "The lua object can't be cast to desired type",
// "The lua table has different size than expected", "Cannot yield from a non-coroutine Lua
// state", "The Lua coroutine has already finished execution"; empty for kOk and unknown numbers.
std::string_view errorText(LuaErrorCode code) noexcept;

// A value read from a script, or the code of the failed read.
template <typename T>
class LuaResult {
public:
  LuaResult(T value) : m_value(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  LuaResult(LuaErrorCode code) : m_code(code) {}      // NOLINT(google-explicit-constructor)

  explicit operator bool() const noexcept { return m_value.has_value(); }
  T& operator*() noexcept { return *m_value; }
  const T& operator*() const noexcept { return *m_value; }
  T* operator->() noexcept { return &*m_value; }
  const T* operator->() const noexcept { return &*m_value; }
  LuaErrorCode code() const noexcept { return m_code; }
  std::string_view message() const noexcept { return errorText(m_code); }

private:
  std::optional<T> m_value;
  LuaErrorCode m_code = LuaErrorCode::kOk;
};

}  // namespace fyrne::script
