#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fyrne {
namespace debug {

// A host's receiver of assertion reports. The process keeps only a weak reference: the
// listener stops receiving reports when the returned shared pointer is released.
class AssertionListener {
public:
  explicit AssertionListener(std::function<void(std::string_view)> callback)
      : m_callback(std::move(callback)) {}
  void operator()(std::string_view text) const {
    auto callback = m_callback;  // called through a copy, as the listener may go away
    if (callback) {
      callback(text);
    }
  }

private:
  std::function<void(std::string_view)> m_callback;
};

// Registers a listener for assertion reports; keep the returned pointer alive for as long
// as reports are wanted. No listener is registered by the framework itself.
std::shared_ptr<AssertionListener> addAssertionListener(std::function<void(std::string_view)> callback);

// Hands a finished report to every live listener, first registered first.
void dispatchAssertionMessage(std::string_view text);

}  // namespace debug

namespace detail {

// The part of a source path after its last "/" (backslashes are not separators here).
constexpr std::string_view sourceFileName(std::string_view path) noexcept {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Formats "Assertion \"<condition>\" failed in <file> line <line>! " followed by the message
// text exactly as written (braces in it are kept) and dispatches it to the listeners.
void reportAssertionFailure(std::string_view condition, std::string_view sourcePath, int line,
                            std::string_view messageText);

// Reports and ends the process with exit code 1. Static objects are not destroyed, since
// other threads may still be using them.
[[noreturn]] void failAssertion(std::string_view condition, std::string_view sourcePath, int line,
                                std::string_view messageText) noexcept;

}  // namespace detail
}  // namespace fyrne

// Checks an invariant in every build. An optional message (a literal, optionally followed by
// values) is reported as written in the source.
#define FYRNE_ASSERT(condition, ...)                                                     \
  do {                                                                                   \
    if (!(condition)) [[unlikely]] {                                                     \
      ::fyrne::detail::failAssertion(#condition, __FILE__, __LINE__, "" #__VA_ARGS__); \
    }                                                                                    \
  } while (false)
