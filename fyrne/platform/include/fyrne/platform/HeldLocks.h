#pragma once

#include <cstddef>
#include <cstdint>

#include "fyrne/platform/LockRank.h"

namespace fyrne::platform {

// Whether this build checks the lock order (FYRNE_LOCK_RANKS: the test builds and Debug builds).
#ifdef FYRNE_LOCK_RANKS
inline constexpr bool kLockRanksChecked = true;
#else
inline constexpr bool kLockRanksChecked = false;
#endif

namespace detail {

// One lock in a thread's record: its address, name and rank, and the levels the thread holds.
struct HeldLock {
  const void* lock;
  const char* name;
  LockRank rank;
  std::uint32_t depth;
};

// The locks a thread holds, sorted by rank, lowest first: a checked take lands above every held
// rank, and a successful try (which is not checked) is put in its place by rank. So the last
// entry has the highest rank held, and the common steps (taking a lock above all, re-entering
// or releasing the last one) look at that entry alone.
struct HeldLockRecord {
  static constexpr std::size_t kCapacity = 32;  // more than any code path holds at once
  HeldLock held[kCapacity];
  std::size_t count;
};

inline constinit thread_local HeldLockRecord t_heldLocks{};

}  // namespace detail

// The calling thread's record of the ranked locks it holds, which the ranked locks keep in
// builds with lock ranks (RankedLock.h); each lock is named by its address, with its rank and
// name for the report. A lock taken against the order (LockRank.h) ends the process at once:
// the report on standard error names the lock being taken and the held lock it conflicts
// with, each with its rank, and lists every lock the thread holds.
//
// The common steps are inline, as every lock of the test builds takes them (the storage's on
// every operation); what looks below the last entry is out of line.
class HeldLocks {
public:
  // Before the thread waits for `lock`: ends the process unless its rank is above every rank
  // the thread holds. Re-entering a re-entrant lock the thread holds passes; taking a plain
  // lock it holds again ends the process.
  static void checkTake(const void* lock, LockRank rank, const char* name, bool reentrant) noexcept {
    const detail::HeldLockRecord& record = detail::t_heldLocks;
    if (record.count == 0) {
      return;
    }
    const detail::HeldLock& top = record.held[record.count - 1];
    if (top.rank < rank || (reentrant && top.lock == lock)) {
      return;
    }
    checkTakeBelowTop(lock, rank, name, reentrant);
  }
  // After the thread got `lock` (by a wait that checkTake allowed, or by a successful try,
  // which waits for nothing and so is not checked): records it, or one level more of it.
  static void recordTaken(const void* lock, LockRank rank, const char* name) noexcept {
    detail::HeldLockRecord& record = detail::t_heldLocks;
    if (record.count != 0) {
      detail::HeldLock& top = record.held[record.count - 1];
      if (top.lock == lock) {
        ++top.depth;
        return;
      }
      if (top.rank >= rank) {
        recordTakenBelowTop(lock, rank, name);
        return;
      }
    }
    if (record.count == detail::HeldLockRecord::kCapacity) {
      recordTakenBelowTop(lock, rank, name);  // ends the process
      return;
    }
    record.held[record.count++] = detail::HeldLock{lock, name, rank, 1};
  }
  // After the thread released one level of `lock`; ends the process when the thread does not
  // hold it.
  static void recordReleased(const void* lock) noexcept {
    detail::HeldLockRecord& record = detail::t_heldLocks;
    if (record.count != 0 && record.held[record.count - 1].lock == lock) {
      if (--record.held[record.count - 1].depth == 0) {
        --record.count;
      }
      return;
    }
    recordReleasedBelowTop(lock);
  }

  // The number of distinct locks the thread holds.
  static std::size_t count() noexcept { return detail::t_heldLocks.count; }
  // How many levels of `lock` the thread holds (0: none).
  static std::size_t depth(const void* lock) noexcept;

private:
  // The steps that look below the last entry of the record.
  static void checkTakeBelowTop(const void* lock, LockRank rank, const char* name, bool reentrant) noexcept;
  static void recordTakenBelowTop(const void* lock, LockRank rank, const char* name) noexcept;
  static void recordReleasedBelowTop(const void* lock) noexcept;
};

}  // namespace fyrne::platform
