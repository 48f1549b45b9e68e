/*
 * Turns a failed check into a message, passes it to the registered listeners and ends the process.
 * The shared list holds only weak pointers, so the caller has to keep the pointer that
 * addAssertionListener() returns for as long as it wants messages. failAssertion() formats and
 * dispatches first and exits last.
 */
#include "fyrne/Assert.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "fyrne/platform/Mutex.h"

namespace fyrne {
namespace {

struct ListenerList {
  Mutex mutex{LockRank::kAssertionListeners, "the assertion listeners"};
  std::vector<std::weak_ptr<debug::AssertionListener>> listeners;
};

// Never destroyed: a check may fail during static destruction on another thread.
ListenerList& listenerList() {
  static auto* list = new ListenerList;
  return *list;
}

}  // namespace

namespace debug {

std::shared_ptr<AssertionListener> addAssertionListener(std::function<void(std::string_view)> callback) {
  auto listener = std::make_shared<AssertionListener>(std::move(callback));
  ListenerList& list = listenerList();
  std::scoped_lock lock(list.mutex);
  std::erase_if(list.listeners, [](const auto& weak) { return weak.expired(); });
  list.listeners.push_back(listener);
  return listener;
}

void dispatchAssertionMessage(std::string_view text) {
  ListenerList& list = listenerList();
  std::vector<std::weak_ptr<AssertionListener>> snapshot;
  {
    std::scoped_lock lock(list.mutex);
    // Listeners run on a copy after the lock is released, so a callback may itself add a listener
    // without waiting on this mutex.
    snapshot = list.listeners;
  }
  for (const auto& weak : snapshot) {
    // The locked pointer keeps the listener alive during its call even if its owner drops it
    // meanwhile.
    if (auto listener = weak.lock()) {
      (*listener)(text);
    }
  }
}

}  // namespace debug

namespace detail {

void reportAssertionFailure(std::string_view condition, std::string_view sourcePath, int line,
                            std::string_view messageText) {
  std::string report = fmt::format("Assertion \"{}\" failed in {} line {}! ", condition,
                                   sourceFileName(sourcePath), line);
  report += messageText;
  debug::dispatchAssertionMessage(report);
}

void failAssertion(std::string_view condition, std::string_view sourcePath, int line,
                   std::string_view messageText) noexcept {
  try {
    reportAssertionFailure(condition, sourcePath, line, messageText);
  } catch (...) {
    // A listener that throws must not keep the process alive.
  }
  // _Exit() runs no static destructors or atexit handlers and need not flush streams, so buffered
  // output is written first.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace detail
}  // namespace fyrne
