/*
 * Checks the lock order: a thread may wait for a lock only if it ranks above those it already
 * holds, apart from re-entering a critical section. HeldLocks keeps the record for the calling
 * thread, and the tests compare its count and depths after locks, tries and condition waits.
 * Violations end the process, so those scenarios are separate functions run by the death tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "fyrne/platform/ConditionVariable.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/platform/HeldLocks.h"
#include "fyrne/platform/LockRank.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne {
namespace {

using platform::HeldLocks;

// Without the checks the death tests would not die, and some scenarios would block forever, so
// such a build is stopped here.
static_assert(platform::kLockRanksChecked, "the test builds check the lock order");

TEST(LockRankTests, LocksInRankOrderAreRecordedAndReleasedInAnyOrder) {
  CriticalSection runner{LockRank::kActionRunner, "test runner"};
  CriticalSection storage{LockRank::kStorage, "test storage"};
  Mutex leaf{LockRank::kLeaf, "test leaf"};
  runner.lock();
  storage.lock();
  runner.lock();  // re-entering a lower lock the thread holds waits for nothing
  storage.lock();
  leaf.lock();
  // The count is of distinct locks, not of lock calls: five calls so far, but three locks.
  // Re-entries show in the depth.
  EXPECT_EQ(HeldLocks::count(), 3u);
  EXPECT_EQ(HeldLocks::depth(&runner), 2u);
  EXPECT_EQ(HeldLocks::depth(&storage), 2u);
  runner.unlock();
  runner.unlock();
  // The runner leaves the record while the storage and leaf taken after it are still held, so
  // release need not mirror the order of taking.
  EXPECT_EQ(HeldLocks::depth(&runner), 0u);
  EXPECT_EQ(HeldLocks::count(), 2u);
  leaf.unlock();
  // The storage is now the highest lock held: a lock above it is taken.
  {
    std::scoped_lock above(leaf);
    EXPECT_EQ(HeldLocks::count(), 2u);
  }
  storage.unlock();
  storage.unlock();
  EXPECT_EQ(HeldLocks::count(), 0u);
  // Nothing held: any rank may come first.
  std::scoped_lock again(runner);
  EXPECT_EQ(HeldLocks::count(), 1u);
}

TEST(LockRankTests, TriesWaitForNothingSoTheyAreRecordedWithoutTheCheck) {
  CriticalSection runner{LockRank::kActionRunner, "test runner"};
  CriticalSection storage{LockRank::kStorage, "test storage"};
  std::scoped_lock held(storage);
  // The runner ranks below the held storage, so lock() would end the process here. A try cannot
  // deadlock because it never waits, and it is still recorded when it succeeds.
  ASSERT_TRUE(runner.try_lock());
  EXPECT_EQ(HeldLocks::depth(&runner), 1u);
  runner.unlock();
  EXPECT_EQ(HeldLocks::depth(&runner), 0u);

  Mutex busy{LockRank::kLeaf, "test busy"};
  // The two promises fix the sequence: the holder has the mutex before the try is made, and keeps
  // it until the try has failed.
  std::promise<void> taken;
  std::promise<void> done;
  std::thread holder([&] {
    std::scoped_lock hold(busy);
    taken.set_value();
    done.get_future().wait();
  });
  taken.get_future().wait();
  EXPECT_FALSE(busy.try_lock());
  // The holder thread has this mutex at the moment, yet the depth here is 0, because the record
  // belongs to the asking thread.
  EXPECT_EQ(HeldLocks::depth(&busy), 0u) << "a failed try records nothing";
  done.set_value();
  holder.join();
  EXPECT_EQ(HeldLocks::count(), 1u);
}

TEST(LockRankTests, AConditionWaitReleasesTheMutexInTheRecordAndTakesItBack) {
  Mutex mutex{LockRank::kLeaf, "test queue"};
  ConditionVariable changed;
  bool ready = false;
  // A value the count cannot plausibly have, so the check below also fails if the predicate never
  // runs.
  std::size_t heldWhileWaiting = 99;
  std::thread notifier([&] {
    std::scoped_lock guard(mutex);
    // Set under the mutex, so the change cannot slip in between the waiter's test of `ready` and
    // its sleep. The test works whichever thread gets the mutex first.
    ready = true;
    changed.notify_all();
  });
  {
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] {
      // The predicate runs inside the wait, at least once even when `ready` is already set, so it
      // sees the record as it stands during the wait.
      heldWhileWaiting = HeldLocks::count();
      return ready;
    });
    EXPECT_EQ(HeldLocks::depth(&mutex), 1u);
    EXPECT_EQ(heldWhileWaiting, 0u) << "the record does not count the mutex while the wait has let it go";
    // A predicate that stays false forces the timeout, and that way out must put the mutex back in
    // the record too.
    EXPECT_FALSE(changed.wait_for(guard, std::chrono::milliseconds(1), [] { return false; }));
    EXPECT_EQ(HeldLocks::depth(&mutex), 1u);
  }
  EXPECT_EQ(HeldLocks::count(), 0u);
  notifier.join();
}

TEST(LockRankTests, RanksAreNamedAsWritten) {
  EXPECT_EQ(lockRankName(LockRank::kActionRunner), "ActionRunner");
  EXPECT_EQ(lockRankName(LockRank::kStorage), "Storage");
  EXPECT_EQ(lockRankName(LockRank::kAssertionListeners), "AssertionListeners");
}

// The scenarios of the death tests, each ending the process when the order is checked.
void takeTheRunnerUnderTheStorage() {
  CriticalSection runner{LockRank::kActionRunner, "test runner"};
  CriticalSection storage{LockRank::kStorage, "test storage"};
  std::scoped_lock held(storage);
  std::scoped_lock taken(runner);
}

// The resource ranks above the runner but below both the storage and the leaf. Two held locks
// therefore conflict, and the message must name the storage, the lower of them.
void takeAResourceUnderTheRunnerTheStorageAndALeaf() {
  CriticalSection runner{LockRank::kActionRunner, "test runner"};
  CriticalSection storage{LockRank::kStorage, "test storage"};
  Mutex leaf{LockRank::kLeaf, "test leaf"};
  Mutex resource{LockRank::kResource, "test resource"};
  std::scoped_lock heldRunner(runner);
  std::scoped_lock heldStorage(storage);
  std::scoped_lock heldLeaf(leaf);
  std::scoped_lock taken(resource);
}

// Equal ranks give no order between two locks, so two threads could take them in opposite orders
// and deadlock. Holding both is refused whichever comes first.
void takeTwoLocksOfOneRank() {
  CriticalSection first{LockRank::kStorage, "first storage"};
  CriticalSection second{LockRank::kStorage, "second storage"};
  std::scoped_lock held(first);
  std::scoped_lock taken(second);
}

void takeAPlainMutexTwice() {
  Mutex mutex{LockRank::kLeaf, "test mutex"};
  std::scoped_lock held(mutex);
  // Unlike a CriticalSection, a Mutex does not count re-entries; unchecked, this thread would wait
  // for itself.
  mutex.lock();
}

// The wait takes its mutex back while a higher lock is still held.
void waitUnderAHigherLock() {
  Mutex queue{LockRank::kStorageSubscriber, "test queue"};
  Mutex leaf{LockRank::kLeaf, "test leaf"};
  ConditionVariable changed;
  std::unique_lock guard(queue);
  std::scoped_lock higher(leaf);
  // Taking the queue and then the leaf is in order. The conflict arises only when the wait, having
  // released the queue, takes it again with the leaf still held.
  changed.wait_for(guard, std::chrono::milliseconds(1), [] { return false; });
}

// A lock taken against the order ends the process at once, naming both locks with their ranks.
TEST(LockRankDeathTest, TakingALowerRankWhileHoldingAHigherOneEndsTheProcessNamingBoth) {
  // EXPECT_DEATH runs the scenario in a child process, so the test process goes on with no lock
  // held. The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(takeTheRunnerUnderTheStorage(),
               "Lock order violated: taking \"test runner\" \\(rank ActionRunner\\) while holding \"test storage\" "
               "\\(rank Storage\\)");
  // The conflict named is the lowest held lock that the taken one does not come after.
  EXPECT_DEATH(takeAResourceUnderTheRunnerTheStorageAndALeaf(),
               "taking \"test resource\" \\(rank Resource\\) while holding \"test storage\" \\(rank Storage\\)");
}

TEST(LockRankDeathTest, TwoLocksOfOneRankAreNeverHeldTogether) {
  EXPECT_DEATH(takeTwoLocksOfOneRank(),
               "taking \"second storage\" \\(rank Storage\\) while holding \"first storage\" of the same rank");
}

TEST(LockRankDeathTest, APlainMutexTakenAgainByItsHolderEndsTheProcess) {
  EXPECT_DEATH(takeAPlainMutexTwice(),
               "taking \"test mutex\" again, which this thread holds and which is not re-entrant");
}

TEST(LockRankDeathTest, AConditionWaitUnderAHigherLockIsAgainstTheOrder) {
  EXPECT_DEATH(waitUnderAHigherLock(),
               "taking \"test queue\" \\(rank StorageSubscriber\\) while holding \"test leaf\" \\(rank Leaf\\)");
}

}  // namespace
}  // namespace fyrne
