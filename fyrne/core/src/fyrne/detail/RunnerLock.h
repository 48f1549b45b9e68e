#pragma once

#include <atomic>
#include <thread>

#include "fyrne/platform/CriticalSection.h"

namespace fyrne::detail {

// The action runner's re-entrant lock. It remembers its owner and depth, so that a thread
// that must wait for a worker (which may itself need the lock) can let go of every level it
// holds and take them back afterwards.
class RunnerLock {
public:
  void lock() {
    m_section.lock();
    if (m_depth++ == 0) {
      m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
  }
  void unlock() {
    if (--m_depth == 0) {
      m_owner.store(std::thread::id{}, std::memory_order_relaxed);
    }
    m_section.unlock();
  }
  bool try_lock() {
    if (!m_section.try_lock()) {
      return false;
    }
    if (m_depth++ == 0) {
      m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    return true;
  }

  // Releases every level the calling thread holds; the number released (0 when it holds
  // none).
  int releaseAll() {
    if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
      return 0;
    }
    const int depth = m_depth;
    for (int level = 0; level < depth; ++level) {
      unlock();
    }
    return depth;
  }
  // Takes back what releaseAll() released.
  void reacquire(int depth) {
    for (int level = 0; level < depth; ++level) {
      lock();
    }
  }

private:
  CriticalSection m_section{LockRank::kActionRunner, "ActionRunner::Pimpl::lock"};
  int m_depth = 0;  // changed only by the owner, under m_section
  std::atomic<std::thread::id> m_owner{};
};

}  // namespace fyrne::detail
