#pragma once

#include <memory>
#include <thread>

#include "fyrne/platform/CriticalSection.h"

namespace fyrne::detail {

// The resource lock that one run of a load or save action took. The body records the lock it
// takes here and the finalizer of the same run releases exactly that lock, on the thread that
// took it; a run whose body took no lock releases nothing. A copy of an action starts without
// a lock, so only the run that took it can release it.
class HeldResourceLock {
public:
  HeldResourceLock() = default;
  HeldResourceLock(const HeldResourceLock&) noexcept {}
  HeldResourceLock& operator=(const HeldResourceLock&) noexcept { return *this; }
  // Releases a lock still held when it was taken on this thread (a run without finalizer).
  ~HeldResourceLock() { release(); }

  // Waits for `lock` and records it; a lock held already is released first.
  void take(std::shared_ptr<CriticalSection> lock) {
    release();
    lock->lock();
    m_lock = std::move(lock);
    m_thread = std::this_thread::get_id();
  }
  // Releases the recorded lock when the calling thread took it; otherwise does nothing.
  void release() noexcept {
    if (m_lock != nullptr && m_thread == std::this_thread::get_id()) {
      m_lock->unlock();
      m_lock.reset();
    }
  }
  bool isHeld() const noexcept { return m_lock != nullptr; }

private:
  std::shared_ptr<CriticalSection> m_lock;
  std::thread::id m_thread;
};

}  // namespace fyrne::detail
