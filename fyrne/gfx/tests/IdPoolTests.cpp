/*
 * Takes small id pools through allocation, lookup, release and reuse. Ids count from 1, which
 * leaves 0 to mean that the pool is full, and the slot released last is handed out first. The
 * helpers turn a pool into plain ids, so the tests can compare it with the set they expect. A pool
 * of items gives a pointer from `allocate`, while a pool of unique_ptr takes over an object and
 * gives its id.
 */
#include "fyrne/gfx/detail/IdPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "fyrne/detail/SlotPool.h"

namespace fyrne::detail {
namespace {

struct Item : BasicPoolable<Item> {
  int value = 0;
  void onPoolRelease() { value = 0; }
};

struct Owned : BasicPoolable<Owned> {
  explicit Owned(int* releases) : m_releases(releases) {}
  void onPoolRelease() { ++*m_releases; }
  int* m_releases;
};

// The core's slot pool lives in the same namespace: one file can use both.
static_assert(SlotPool<int, 6>::capacity() == IdPool<Item, 6>::capacity());

std::uint32_t allocateId(IdPool<Item, 6>& pool) {
  Item* item = pool.allocate();
  return item != nullptr ? item->poolId() : 0;
}

std::set<std::uint32_t> visited(const IdPool<Item, 6>& pool) {
  std::set<std::uint32_t> ids;
  // A set would swallow an id visited twice, so the result of each insertion is checked.
  pool.forEach([&](const Item& item) { EXPECT_TRUE(ids.insert(item.poolId()).second); });
  return ids;
}

TEST(IdPoolTest, MostRecentlyReleasedSlotComesBackFirst) {
  IdPool<Item, 6> pool;
  for (std::uint32_t expected : {1U, 2U, 3U, 4U}) {
    EXPECT_EQ(allocateId(pool), expected);
  }
  pool.get(1)->value = 11;
  pool.release(1);
  pool.release(3);
  EXPECT_EQ(pool.get(1), nullptr);
  EXPECT_EQ(visited(pool), (std::set<std::uint32_t>{2, 4}));

  // Slot 3 was released after slot 1 and so comes first. Slot 5, not used before, follows once
  // both are taken again.
  EXPECT_EQ(allocateId(pool), 3U);
  EXPECT_EQ(allocateId(pool), 1U);
  EXPECT_EQ(pool.get(1)->value, 0);  // contents were destroyed on release
  EXPECT_EQ(allocateId(pool), 5U);
  EXPECT_EQ(visited(pool), (std::set<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST(IdPoolTest, InvalidReleasesChangeNothingAndAFullPoolRefuses) {
  IdPool<Item, 6> pool;
  for (int i = 0; i < 6; ++i) {
    allocateId(pool);
  }
  EXPECT_EQ(pool.allocate(), nullptr);
  pool.release(4);
  for (std::uint32_t id : {0U, 7U, 1000U, 4U}) {  // 4 is free now
    SCOPED_TRACE(id);
    // A second release of 4 must not enter it as free again, or two later allocations would share
    // the slot.
    pool.release(id);
    EXPECT_EQ(pool.size(), 5U);
    EXPECT_EQ(visited(pool), (std::set<std::uint32_t>{1, 2, 3, 5, 6}));
  }
  EXPECT_EQ(allocateId(pool), 4U);
}

TEST(IdPoolTest, ReleasesInAnyOrderKeepPositionsConsistent) {
  // Interleaved releases and allocations: every live id stays reachable and visited once.
  IdPool<Item, 6> pool;
  std::set<std::uint32_t> live;
  // 0 allocates, another number releases that id. After 1 to 4, releasing 1 and 2 gives them back
  // in turn, and then 5 is new. Releasing 3 and 5 makes 5 return first. 6 has not been handed out,
  // so its release changes nothing, and the next id is 3. At the end 4 is released and comes back.
  const std::vector<int> script = {0, 0, 0, 0, 1, 0, 2, 0, 0, 3, 5, 0, 6, 0, 4, 0};
  for (int step : script) {
    if (step == 0) {
      const std::uint32_t id = allocateId(pool);
      if (id != 0) {
        EXPECT_TRUE(live.insert(id).second);
      }
    } else {
      pool.release(static_cast<std::uint32_t>(step));
      live.erase(static_cast<std::uint32_t>(step));
    }
    ASSERT_EQ(visited(pool), live);
    ASSERT_EQ(pool.size(), live.size());
  }
}

TEST(IdPoolTest, OwnedObjectsAreReleasedAndDeleted) {
  // Declared before the pool and so destroyed after it: objects still in the pool at the end point
  // to this counter.
  int releases = 0;
  IdPool<std::unique_ptr<Owned>, 2> pool;
  EXPECT_EQ(pool.allocate(std::make_unique<Owned>(&releases)), 1U);
  EXPECT_EQ(pool.allocate(std::make_unique<Owned>(&releases)), 2U);
  EXPECT_EQ(pool.allocate(std::make_unique<Owned>(&releases)), 0U);
  EXPECT_EQ(pool.get(2)->poolId(), 2U);
  pool.release(1);
  pool.release(1);
  // Neither the object refused by the full pool nor the repeated release has called the hook.
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(pool.get(1), nullptr);
  EXPECT_EQ(pool.allocate(std::make_unique<Owned>(&releases)), 1U);
}

}  // namespace
}  // namespace fyrne::detail
