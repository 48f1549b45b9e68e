/*
 * Keeps the calling thread's record of held locks, sorted by rank from outermost to innermost,
 * with one entry per lock and a depth for re-entries. A take is checked before the thread waits
 * for the lock and recorded once it has it. A broken rule prints the record to stderr and aborts
 * the process.
 */
#include "fyrne/platform/HeldLocks.h"

#include <cstdio>
#include <cstdlib>

namespace fyrne::platform {
namespace {

using detail::HeldLock;
using detail::HeldLockRecord;

// The name is a view, so its length is passed along instead of relying on a terminating null.
void printRank(LockRank rank) {
  const std::string_view name = lockRankName(rank);
  std::fprintf(stderr, "%.*s", static_cast<int>(name.size()), name.data());
}

[[noreturn]] void endWithRecord(const HeldLockRecord& record) {
  std::fprintf(stderr, "locks held by this thread, first taken first:\n");
  for (std::size_t index = 0; index < record.count; ++index) {
    const HeldLock& held = record.held[index];
    std::fprintf(stderr, "  \"%s\" (rank ", held.name);
    printRank(held.rank);
    std::fprintf(stderr, "), %u level%s\n", held.depth, held.depth == 1 ? "" : "s");
  }
  // abort need not flush streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

HeldLock* find(HeldLockRecord& record, const void* lock) {
  for (std::size_t index = record.count; index > 0; --index) {
    if (record.held[index - 1].lock == lock) {
      return &record.held[index - 1];
    }
  }
  return nullptr;
}

}  // namespace

// Call this only when the lock is already held or some held rank is at least `rank`: the search
// for the conflict has no other end. Returning means the take is a permitted re-entry.
void HeldLocks::checkTakeBelowTop(const void* lock, LockRank rank, const char* name, bool reentrant) noexcept {
  HeldLockRecord& record = detail::t_heldLocks;
  if (find(record, lock) != nullptr) {
    if (reentrant) {
      return;  // re-entered: no wait
    }
    std::fprintf(stderr,
                 "Lock order violated: taking \"%s\" again, which this thread holds and which is not re-entrant\n",
                 name);
    endWithRecord(record);
  }
  // The lowest held rank that is not below the one taken.
  const HeldLock* conflict = record.held;
  // With kResource and kStorage held, taking kAudioEngine passes kResource and stops at kStorage,
  // the one to report.
  while (conflict->rank < rank) {
    ++conflict;
  }
  std::fprintf(stderr, "Lock order violated: taking \"%s\" (rank ", name);
  printRank(rank);
  if (conflict->rank == rank) {
    std::fprintf(stderr, ") while holding \"%s\" of the same rank\n", conflict->name);
  } else {
    std::fprintf(stderr, ") while holding \"%s\" (rank ", conflict->name);
    printRank(conflict->rank);
    std::fprintf(stderr, "), which comes after it\n");
  }
  endWithRecord(record);
}

void HeldLocks::recordTakenBelowTop(const void* lock, LockRank rank, const char* name) noexcept {
  HeldLockRecord& record = detail::t_heldLocks;
  if (HeldLock* held = find(record, lock)) {
    ++held->depth;
    return;
  }
  if (record.count == HeldLockRecord::kCapacity) {
    std::fprintf(stderr, "Lock record: taking \"%s\" while holding as many locks as the record keeps\n", name);
    endWithRecord(record);
  }
  std::size_t index = record.count;
  // A successful try_lock is recorded without a rank check, so a lower rank can arrive late. With
  // kResource and kStorage held, kAudioEngine moves kStorage up one place and goes between them.
  while (index > 0 && record.held[index - 1].rank > rank) {
    record.held[index] = record.held[index - 1];
    --index;
  }
  record.held[index] = HeldLock{lock, name, rank, 1};
  ++record.count;
}

void HeldLocks::recordReleasedBelowTop(const void* lock) noexcept {
  HeldLockRecord& record = detail::t_heldLocks;
  HeldLock* held = find(record, lock);
  if (held == nullptr) {
    std::fprintf(stderr, "Lock record: a lock is released that this thread does not hold\n");
    endWithRecord(record);
  }
  // An inner release of a re-entered lock only lowers the depth; the entry goes with the last one.
  if (--held->depth != 0) {
    return;
  }
  // Closing the gap in order keeps the ranks sorted, which the conflict search relies on.
  for (HeldLock* next = held + 1; next != record.held + record.count; ++next) {
    *(next - 1) = *next;
  }
  --record.count;
}

std::size_t HeldLocks::depth(const void* lock) noexcept {
  const HeldLock* held = find(detail::t_heldLocks, lock);
  return held != nullptr ? held->depth : 0;
}

}  // namespace fyrne::platform
