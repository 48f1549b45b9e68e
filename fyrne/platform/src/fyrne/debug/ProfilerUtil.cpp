#include "fyrne/debug/ProfilerUtil.h"

#include <atomic>
#include <cstdint>

#include "fyrne/platform/Process.h"

namespace fyrne::debug {
namespace {
// 0 until the host records the main thread; no thread has id 0 on Linux.
std::atomic<std::uint32_t> g_mainThreadId{0};
}  // namespace

void ProfilerUtil::setMainThread() noexcept {
  g_mainThreadId.store(platform::currentThreadId(), std::memory_order_release);
}

bool ProfilerUtil::isMainThread() noexcept {
  return g_mainThreadId.load(std::memory_order_acquire) == platform::currentThreadId();
}

}  // namespace fyrne::debug
