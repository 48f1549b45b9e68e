/*
 * Checks a pool of 16 slots against a std::set that records which slots are out. One test
 * allocates until the pool refuses, one releases and allocates at random and compares pool and set
 * after each step, and the last expects an assertion when a free slot is released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "fyrne/detail/SlotPool.h"
#include "support/TypeDbFixture.h"

namespace fyrne::detail {
namespace {

using SmallPool = SlotPool<int, 16>;

// The slots at positions 0 .. size() - 1, as a set.
std::set<std::uint32_t> slotsByPosition(const SmallPool& pool) {
  std::set<std::uint32_t> slots;
  for (std::uint32_t p = 0; p < pool.size(); ++p) {
    slots.insert(pool.slotAt(p));
  }
  return slots;
}

TEST(SlotPoolTest, FillsToCapacityThenRefuses) {
  SmallPool pool;
  std::set<std::uint32_t> taken;
  for (int k = 0; k < 16; ++k) {
    const auto slot = pool.allocate();
    ASSERT_TRUE(slot.has_value());
    EXPECT_TRUE(taken.insert(*slot).second);
  }
  EXPECT_FALSE(pool.allocate().has_value());
  pool.release(5);
  // Slot 5 is the only free one here, so the pool must hand it out again whatever its order of
  // allocation is.
  EXPECT_EQ(pool.allocate(), 5u);
  EXPECT_TRUE(pool.invariantsHold());
}

// Releases in random order, interleaved with allocations, keep the array its own inverse and
// the first size() entries equal to the slots in use.
TEST(SlotPoolTest, RandomReleasesKeepBothInvariants) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    SmallPool pool;
    std::set<std::uint32_t> inUse;
    for (int step = 0; step < 400; ++step) {
      // An empty set forces an allocation and a full one a release, so the pool never has to
      // refuse and candidates is never empty.
      const bool release = !inUse.empty() && (inUse.size() == 16 || random() % 2 == 0);
      if (release) {
        std::vector<std::uint32_t> candidates(inUse.begin(), inUse.end());
        const std::uint32_t slot = candidates[random() % candidates.size()];
        pool.release(slot);
        inUse.erase(slot);
      } else {
        const auto slot = pool.allocate();
        ASSERT_TRUE(slot.has_value());
        EXPECT_TRUE(inUse.insert(*slot).second) << "slot " << *slot << " handed out twice";
      }
      ASSERT_TRUE(pool.invariantsHold());
      ASSERT_EQ(slotsByPosition(pool), inUse);
      for (std::uint32_t s = 0; s < 16; ++s) {
        ASSERT_EQ(pool.inUse(s), inUse.count(s) == 1);
      }
    }
  }
}

TEST(SlotPoolDeathTest, ReleaseOfAFreeSlotAsserts) {
  SmallPool pool;
  // Relies on the first slot handed out not being 7.
  ASSERT_TRUE(pool.allocate().has_value());
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        pool.release(7);
      },
      "not in use");
}

}  // namespace
}  // namespace fyrne::detail
