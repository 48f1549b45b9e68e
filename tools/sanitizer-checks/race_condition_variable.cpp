// One of our condition variables destroyed while another thread may still be notifying it: the
// suppressions leave the destroy inside the thread library unchecked (the GPU driver's own
// condition variables race there), so ConditionVariable tells the sanitizer of its notifies and
// its end, and the race must be reported in its frames.

#include <atomic>
#include <optional>
#include <thread>

#include "fyrne/platform/ConditionVariable.h"

namespace {

std::optional<fyrne::ConditionVariable> g_variable;
// Relaxed, so that it orders nothing for the sanitizer: the destroy waits for the notify to have
// happened (the report then always has the same two accesses) without being ordered after it.
std::atomic<bool> g_notified{false};

[[gnu::noinline]] void notifiesTheVariable() {
  g_variable->notify_one();
  g_notified.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] void destroysTheVariableWhileItIsNotified() { g_variable.reset(); }

}  // namespace

int main() {
  g_variable.emplace();
  std::thread notifier(notifiesTheVariable);
  while (!g_notified.load(std::memory_order_relaxed)) {
    std::this_thread::yield();
  }
  destroysTheVariableWhileItIsNotified();
  notifier.join();
  return 0;
}
