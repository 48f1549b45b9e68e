#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "fyrne/detail/ThreadSanitizer.h"
#include "fyrne/platform/HeldLocks.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne {

// std::condition_variable over a ranked Mutex. A wait lets the mutex go and takes it back, and
// the thread's record of held locks follows: the mutex is not held meanwhile, and taking it
// back is checked against the order like any take (before the wait starts). The predicate
// runs with the mutex held and must take no lock.
//
// A notify reads the variable and its end writes it, told to the thread sanitizer here: the
// suppressions leave the destroy inside the thread library unchecked (a GPU driver's own races
// on its condition variables), so one of ours destroyed while another thread notifies it is
// reported in these frames.
class ConditionVariable {
public:
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  ~ConditionVariable() { detail::tsanWrite(&m_native, sizeof m_native); }

  void notify_one() noexcept {
    detail::tsanRead(&m_native, sizeof m_native);
    m_native.notify_one();
  }
  void notify_all() noexcept {
    detail::tsanRead(&m_native, sizeof m_native);
    m_native.notify_all();
  }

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
