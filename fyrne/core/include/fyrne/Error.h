#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "fyrne/Any.h"

namespace fyrne {

// A failure that callers tell apart from the others, declared once as a constant beside the code
// that fails with it (`inline constexpr ErrorCode kName{"Message"};` in a header, so every file
// sees the one object). An Error made from it keeps its address: Error::is compares that, never
// the message, so a message can be reworded without breaking its callers' branches.
struct ErrorCode {
  // The message of an Error made from the code alone.
  std::string_view text;
};

// The error of a failed Result: an owned message text, a static message text (nothing is
// copied; the text must outlive every copy), or a typed error record held in an Any, whose
// registered type name is its message. The alternatives keep their order: handlers switch
// on it. A valueless Error (left by an exception during a change) throws
// std::bad_variant_access from every accessor.
class Error {
public:
  // A text with static storage, normally a literal.
  struct StaticText {
    std::string_view text;
  };

  // An owned text.
  Error(std::string text) : m_value(std::in_place_index<0>, std::move(text)) {}  // NOLINT
  // A literal: kept as a static text.
  template <std::size_t N>
  Error(const char (&literal)[N])  // NOLINT(google-explicit-constructor)
      : m_value(std::in_place_index<1>, StaticText{std::string_view(literal, N - 1)}) {}
  Error(StaticText text) : m_value(std::in_place_index<1>, text) {}  // NOLINT
  // A message built from "{}" placeholders and values.
  template <typename... Args>
    requires(sizeof...(Args) > 0)
  Error(fmt::format_string<Args...> format, Args&&... args)
      : m_value(std::in_place_index<0>, fmt::format(format, std::forward<Args>(args)...)) {}
  // A failure callers tell apart: the code's text as a static message.
  Error(const ErrorCode& code) : m_value(std::in_place_index<1>, StaticText{code.text}), m_code(&code) {}  // NOLINT
  // The same with a message of its own, built from "{}" placeholders and values.
  template <typename... Args>
  Error(const ErrorCode& code, fmt::format_string<Args...> format, Args&&... args)
      : m_value(std::in_place_index<0>, fmt::format(format, std::forward<Args>(args)...)), m_code(&code) {}
  // A typed error record; the source Any is left empty.
  explicit Error(Any&& payload) : m_value(std::in_place_index<2>, std::move(payload)) {}

  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  // A moved-from Error keeps its alternative: an owned text becomes empty, a static text
  // stays, a payload is left empty ("Unknown error").
  Error(Error&& other) noexcept;
  Error& operator=(Error&& other) noexcept;
  ~Error() = default;

  // 0 owned text, 1 static text, 2 payload; std::variant_npos when valueless.
  std::size_t kind() const noexcept { return m_value.index(); }

  // The text; for a payload the registered name of its type, or "Unknown error" when the
  // payload's type is not registered.
  std::string_view message() const;
  // The payload of a typed error; a process-wide empty Any for the text alternatives.
  const Any& payload() const;
  // Whether the error was made from this code. An error with the code's message but made
  // without it is not; copies and moves keep the code.
  bool is(const ErrorCode& code) const noexcept { return m_code == &code; }
  // Throws std::runtime_error with a copy of message().
  [[noreturn]] void raise() const;

  // Same alternative and equal content (payloads compare with Any::equals); the code is not
  // compared.
  friend bool operator==(const Error& a, const Error& b);

private:
  std::variant<std::string, StaticText, Any> m_value;
  const ErrorCode* m_code = nullptr;  // the code the error was made from, if any
};

namespace detail {
// The Error that error() of a successful Result yields: "Result is not an error!".
const Error& notAnError();
}  // namespace detail

}  // namespace fyrne

// "{}" writes message(); the string options (width, fill, alignment, precision) apply.
template <>
struct fmt::formatter<fyrne::Error> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const fyrne::Error& error, FormatContext& ctx) const -> decltype(ctx.out()) {
    return fmt::formatter<std::string_view>::format(error.message(), ctx);
  }
};
