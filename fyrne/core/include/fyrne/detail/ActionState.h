#pragma once

#include <atomic>
#include <cstdint>

#include "fyrne/platform/CriticalSection.h"

namespace fyrne {
class ActionRunner;
}

namespace fyrne::detail {

// The state one action run shares between its context, the contexts of its sub-actions and,
// for an asynchronous action, the main thread that polls it. The flags are written by one
// side and read by the other without locks.
struct ActionState {
  ActionRunner* runner = nullptr;
  std::uint32_t queueId = 0;   // 0 for synchronous runs
  std::uint32_t actionId = 0;  // 0 for synchronous runs
  // Guards the progress payload of an action whose body runs on a worker thread.
  CriticalSection lock{LockRank::kActionProgress, "ActionState::lock"};
  bool onWorker = false;  // the body runs on a worker thread; fixed before the body starts
  // 1 while the action may go on; 0 once it was canceled.
  std::atomic<std::uint32_t> running{1};
  // Set by a worker that wants its staged changes committed; cleared by the main thread
  // after committing them.
  std::atomic<std::uint32_t> commitRequested{0};
  // Set when progress was reported without a progress callback; cleared by the main thread
  // after publishing it.
  std::atomic<std::uint32_t> progressChanged{0};
};

}  // namespace fyrne::detail
