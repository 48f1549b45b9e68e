/*
 * Checks that a CriticalSection can be re-entered by its owner but keeps other threads out until
 * each lock has been matched by an unlock, and that the dummy variant lets a second take through.
 */
#include "fyrne/platform/CriticalSection.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace fyrne {
namespace {

// The try needs another thread, as the owner's own would succeed by re-entry. launch::async
// guarantees one; a deferred task would run in the thread that calls get(). A successful try is
// undone by the thread that made it.
bool tryLockFromOtherThread(CriticalSection& section) {
  return std::async(std::launch::async, [&section] {
           if (!section.try_lock()) {
             return false;
           }
           section.unlock();
           return true;
         })
      .get();
}

TEST(CriticalSectionTests, OwnerMayReenterOthersWaitUntilFullyReleased) {
  CriticalSection section{LockRank::kStorage, "test section"};
  {
    std::scoped_lock outer(section);
    std::scoped_lock inner(section);  // re-entry must not deadlock
    EXPECT_FALSE(tryLockFromOtherThread(section));
  }
  EXPECT_TRUE(tryLockFromOtherThread(section));

  section.lock();
  section.lock();
  section.unlock();
  EXPECT_FALSE(tryLockFromOtherThread(section)) << "still held once";
  section.unlock();
  EXPECT_TRUE(tryLockFromOtherThread(section));
}

TEST(CriticalSectionTests, DummyNeverBlocks) {
  DummyCriticalSection section;
  std::scoped_lock first(section);
  EXPECT_TRUE(section.try_lock());
}

}  // namespace
}  // namespace fyrne
