#pragma once

#include <mutex>
#include <type_traits>

#include "fyrne/platform/HeldLocks.h"
#include "fyrne/platform/LockRank.h"

namespace fyrne {

class ConditionVariable;

// A lock with a rank in the program's lock order (LockRank.h) and a name for reports, over a
// standard mutex: std::recursive_mutex (CriticalSection.h, re-entrant) or std::mutex (Mutex.h).
// Meets the Lockable requirements, so it works with std::scoped_lock and std::unique_lock.
//
// In builds with lock ranks every take is checked against the locks the thread holds and
// recorded (HeldLocks.h); a try that fails records nothing. Other builds keep neither the rank
// nor the name: the lock is its mutex and nothing more.
template <typename Native>
class RankedLock {
public:
  static constexpr bool kReentrant = std::is_same_v<Native, std::recursive_mutex>;
  static_assert(kReentrant || std::is_same_v<Native, std::mutex>);

  // `name` must live as long as the lock (a literal): it is only pointed to.
  RankedLock([[maybe_unused]] LockRank rank, [[maybe_unused]] const char* name) noexcept
#ifdef FYRNE_LOCK_RANKS
      : m_rank(rank), m_name(name)
#endif
  {
  }
  RankedLock(const RankedLock&) = delete;
  RankedLock& operator=(const RankedLock&) = delete;

  void lock() {
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::checkTake(this, m_rank, m_name, kReentrant);
#endif
    m_native.lock();
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::recordTaken(this, m_rank, m_name);
#endif
  }
  void unlock() {
    m_native.unlock();
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::recordReleased(this);
#endif
  }
  bool try_lock() {
    if (!m_native.try_lock()) {
      return false;
    }
#ifdef FYRNE_LOCK_RANKS
    platform::HeldLocks::recordTaken(this, m_rank, m_name);
#endif
    return true;
  }

private:
  friend class ConditionVariable;

  Native m_native;
#ifdef FYRNE_LOCK_RANKS
  LockRank m_rank;
  const char* m_name;
#endif
};

#ifndef FYRNE_LOCK_RANKS
static_assert(sizeof(RankedLock<std::mutex>) == sizeof(std::mutex) &&
                  sizeof(RankedLock<std::recursive_mutex>) == sizeof(std::recursive_mutex),
              "without lock ranks a ranked lock is its mutex alone");
#endif

}  // namespace fyrne
