#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "fyrne/platform/HeldLocks.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne {

// std::condition_variable over a ranked Mutex. A wait lets the mutex go and takes it back, and
// the thread's record of held locks follows: the mutex is not held meanwhile, and taking it
// back is checked against the order like any take (before the wait starts). The predicate
// runs with the mutex held and must take no lock.
class ConditionVariable {
public:
  void notify_one() noexcept { m_native.notify_one(); }
  void notify_all() noexcept { m_native.notify_all(); }

  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate stop) {
    waitNative(lock, [&](std::unique_lock<std::mutex>& native) {
      m_native.wait(native, stop);
      return true;
    });
  }
  // Whether `stop` holds at the end (false: the time ran out first).
  template <typename Rep, typename Period, typename Predicate>
  bool wait_for(std::unique_lock<Mutex>& lock, const std::chrono::duration<Rep, Period>& limit, Predicate stop) {
    return waitNative(lock,
                      [&](std::unique_lock<std::mutex>& native) { return m_native.wait_for(native, limit, stop); });
  }

private:
  // Runs `wait` on the mutex's own std::mutex, which `lock` holds before and after.
  template <typename Wait>
  static bool waitNative(std::unique_lock<Mutex>& lock, Wait&& wait) {
    Mutex& mutex = *lock.mutex();
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::recordReleased(&mutex);
    platform::HeldLocks::checkTake(&mutex, mutex.m_rank, mutex.m_name, false);
#endif
    std::unique_lock<std::mutex> native(mutex.m_native, std::adopt_lock);
    const bool stopped = wait(native);
    native.release();
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::recordTaken(&mutex, mutex.m_rank, mutex.m_name);
#endif
    return stopped;
  }

  std::condition_variable m_native;
};

}  // namespace fyrne
