/*
 * Tests the insertion-ordered hash containers DenseMap and DenseSet through their public
 * interface. The central rule is the order: new keys are appended, and an erase moves the last
 * element into the gap, so each expected order follows from the list of operations. Small
 * templates hide the difference between map and set, which lets the same case tables run on both,
 * with the default hash and with one that forces collisions. Further tests cover bucket growth,
 * lookup by other key types, insertion variants and element lifetime. At the end, random
 * operations are replayed on a plain vector with the same order rules and compared after each
 * step.
 */
#include <fyrne/Assert.h>
#include <fyrne/DenseMap.h>
#include <fyrne/DenseSet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using IntMap = fyrne::DenseMap<int, int>;
using IntSet = fyrne::DenseSet<int>;

// Puts every key into a handful of buckets so that chains are long and every position in
// a chain (head, middle, tail) gets unlinked and relinked.
struct CollidingHash {
  // Keys 4, 7 and 1 all give 1, for example. The keys used with this hash are not negative; a
  // negative remainder would wrap to a huge value in the cast.
  std::uint64_t operator()(int key) const noexcept { return static_cast<std::uint64_t>(key % 3); }
};

// Tells a map from a set by whether the container has a mapped_type, so the helpers below need no
// overload per container.
template <typename Container>
constexpr bool kIsMap = requires { typename Container::mapped_type; };

// Returns by value, since plain auto drops the reference. The key thus stays usable after the
// element has been moved or erased.
template <typename Container>
auto keyOf(const typename Container::value_type& element) {
  if constexpr (kIsMap<Container>) {
    return element.first;
  } else {
    return element;
  }
}

template <typename Container>
auto keysInOrder(const Container& container) {
  std::vector<typename Container::key_type> keys;
  for (const auto& element : container) {
    keys.push_back(keyOf<Container>(element));
  }
  return keys;
}

// Ties the value to the key, so that checkOrderCase can notice a value that did not move along
// with its key: key 5 must still have 50 after filling a gap.
template <typename Container>
void insertKey(Container& container, int key) {
  if constexpr (kIsMap<Container>) {
    container.insert({key, key * 10});
  } else {
    container.insert(key);
  }
}

// The smallest bucket count the growth rule allows for `size` elements.
std::size_t expectedBuckets(std::size_t size) {
  std::size_t buckets = 8;
  while (static_cast<double>(size) > static_cast<double>(buckets) * 0.875) {
    buckets *= 2;
  }
  return buckets;
}

// --- Order rules, shared by DenseMap and DenseSet -------------------------------------------

struct OrderCase {
  // Also becomes the suffix of the test name, so it has to be unique within the table and made of
  // letters, digits and underscores.
  const char* name;
  // Zero can't be used as a key here, because it would fall into the erase branch.
  std::vector<int> script;  // k > 0 inserts k, k < 0 erases -k
  std::vector<int> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DenseOrder : public ::testing::TestWithParam<OrderCase> {};

template <typename Container>
void checkOrderCase(const OrderCase& c) {
  Container container;
  std::vector<int> erased;
  for (int step : c.script) {
    if (step > 0) {
      insertKey(container, step);
    } else {
      container.erase(-step);
      erased.push_back(-step);
    }
  }
  // The iteration order is read from the elements alone; the lookups that follow also go through
  // the buckets, so a broken chain shows even when the order is right.
  EXPECT_EQ(keysInOrder(container), c.expected);
  EXPECT_EQ(container.size(), c.expected.size());
  for (int key : c.expected) {
    EXPECT_TRUE(container.contains(key)) << key;
    if constexpr (kIsMap<Container>) {
      auto it = container.find(key);
      ASSERT_NE(it, container.end()) << key;
      EXPECT_EQ(it->second, key * 10) << key;
    }
  }
  for (int key : erased) {
    // A key may be erased and inserted again, like 2 in ReinsertAfterEraseAppends. Such a key is
    // in the expected list and must be found, so it is left out of the absence check.
    if (std::find(c.expected.begin(), c.expected.end(), key) == c.expected.end()) {
      EXPECT_FALSE(container.contains(key)) << key;
    }
  }
}

TEST_P(DenseOrder, Map) { checkOrderCase<IntMap>(GetParam()); }
TEST_P(DenseOrder, Set) { checkOrderCase<IntSet>(GetParam()); }
// Repeats the same cases with long chains: the order must not depend on how the keys are spread
// over the buckets.
TEST_P(DenseOrder, MapWithCollisions) { checkOrderCase<fyrne::DenseMap<int, int, CollidingHash>>(GetParam()); }
TEST_P(DenseOrder, SetWithCollisions) { checkOrderCase<fyrne::DenseSet<int, CollidingHash>>(GetParam()); }

// Includes both ends, and is empty when last is less than first.
std::vector<int> range(int first, int last) {
  std::vector<int> values;
  for (int v = first; v <= last; ++v) {
    values.push_back(v);
  }
  return values;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Traced for EraseTheMovedElement: erasing 2 from 1 2 3 4 5 moves 5 into its place and gives 1 5 3
// 4; erasing 5, now in second place, moves 4 there and gives 1 4 3. The growth case inserts twenty
// keys, which takes the container from 8 to 32 buckets before 3 is erased and 20 takes its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DenseOrder,
    ::testing::Values(OrderCase{"InsertionOrder", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
                    OrderCase{"EraseMiddleMovesLastIntoGap", {1, 2, 3, 4, 5, -2}, {1, 5, 3, 4}},
                    OrderCase{"EraseFirstMovesLastToFront", {1, 2, 3, 4, 5, -1}, {5, 2, 3, 4}},
                    OrderCase{"EraseLastMovesNothing", {1, 2, 3, 4, 5, -5}, {1, 2, 3, 4}},
                    OrderCase{"EraseTheMovedElement", {1, 2, 3, 4, 5, -2, -5}, {1, 4, 3}},
                    OrderCase{"SuccessiveErases", {1, 2, 3, 4, 5, 6, -1, -2}, {6, 5, 3, 4}},
                    OrderCase{"EraseOnlyElement", {7, -7}, {}},
                    OrderCase{"EraseMissingKeyChangesNothing", {1, 2, 3, -9}, {1, 2, 3}},
                    OrderCase{"ReinsertAfterEraseAppends", {1, 2, 3, 4, 5, -2, 2}, {1, 5, 3, 4, 2}},
                    OrderCase{"DuplicateInsertKeepsPosition", {1, 2, 3, 1}, {1, 2, 3}},
                    OrderCase{"GrowthKeepsOrderThenEraseMovesLast",
                              concat(range(1, 20), {-3}),
                              concat({1, 2, 20}, range(4, 19))}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

// --- Erasing while iterating -----------------------------------------------------------------

struct EraseWhileIteratingCase {
  const char* name;
  int count;  // keys 1..count, inserted in order
  // A plain function pointer, so the lambdas in the table must not capture anything.
  bool (*shouldErase)(int key);
  std::vector<int> expectedVisits;  // empty: only check that every key is visited once
  // Compared only when expectedVisits is not empty.
  std::vector<int> expectedOrder;
};

void PrintTo(const EraseWhileIteratingCase& c, std::ostream* os) { *os << c.name; }

class DenseEraseWhileIterating : public ::testing::TestWithParam<EraseWhileIteratingCase> {};

template <typename Container>
void checkEraseWhileIterating(const EraseWhileIteratingCase& c) {
  Container container;
  for (int key = 1; key <= c.count; ++key) {
    insertKey(container, key);
  }

  std::vector<int> visits;
  // end() is asked for again in each round, because an erase shortens the container and an end
  // iterator kept from before would be stale.
  for (auto it = container.begin(); it != container.end();) {
    const int key = keyOf<Container>(*it);
    visits.push_back(key);
    // erase returns an iterator to the same position, which now holds the element moved in from
    // the end. Stepping on after an erase would skip that element; when the last element was
    // erased, the result is end().
    it = c.shouldErase(key) ? container.erase(it) : std::next(it);
  }

  std::vector<int> sortedVisits = visits;
  std::sort(sortedVisits.begin(), sortedVisits.end());
  // Sorting removes the visiting order, so one comparison finds both a skipped key and one seen
  // twice.
  EXPECT_EQ(sortedVisits, range(1, c.count)) << "every key must be visited exactly once";
  if (!c.expectedVisits.empty()) {
    EXPECT_EQ(visits, c.expectedVisits);
    EXPECT_EQ(keysInOrder(container), c.expectedOrder);
  }
  for (int key = 1; key <= c.count; ++key) {
    EXPECT_EQ(container.contains(key), !c.shouldErase(key)) << key;
  }
}

TEST_P(DenseEraseWhileIterating, Map) { checkEraseWhileIterating<IntMap>(GetParam()); }
TEST_P(DenseEraseWhileIterating, Set) { checkEraseWhileIterating<IntSet>(GetParam()); }
TEST_P(DenseEraseWhileIterating, MapWithCollisions) {
  checkEraseWhileIterating<fyrne::DenseMap<int, int, CollidingHash>>(GetParam());
}

// Traced for EraseEven: 2 is erased and 6 takes its place, 6 is visited and erased and 5 takes the
// place, 5 and 3 are kept, and 4 is erased as the last element. The two cases with 200 keys leave
// the lists empty and rely on the general checks for visits and membership.
INSTANTIATE_TEST_SUITE_P(
    Cases, DenseEraseWhileIterating,
    ::testing::Values(
        // The element moved into the gap is visited next.
        EraseWhileIteratingCase{"EraseEven", 6, [](int k) { return k % 2 == 0; }, {1, 2, 6, 5, 3, 4}, {1, 5, 3}},
        EraseWhileIteratingCase{"EraseAll", 4, [](int) { return true; }, {1, 4, 3, 2}, {}},
        EraseWhileIteratingCase{"EraseNone", 4, [](int) { return false; }, {1, 2, 3, 4}, {1, 2, 3, 4}},
        EraseWhileIteratingCase{"EraseFirstOnly", 4, [](int k) { return k == 1; }, {1, 4, 2, 3}, {4, 2, 3}},
        EraseWhileIteratingCase{"EraseLastOnly", 4, [](int k) { return k == 4; }, {1, 2, 3, 4}, {1, 2, 3}},
        EraseWhileIteratingCase{"EveryThirdOfMany", 200, [](int k) { return k % 3 == 0; }, {}, {}},
        EraseWhileIteratingCase{"AllButEveryFifthOfMany", 200, [](int k) { return k % 5 != 0; }, {}, {}}),
    [](const ::testing::TestParamInfo<EraseWhileIteratingCase>& param) { return std::string(param.param.name); });

// --- Buckets ---------------------------------------------------------------------------------

TEST(DenseMapBuckets, GrowthDoublesAtLoadLimitAndKeepsInsertionOrder) {
  IntMap map;
  EXPECT_EQ(map.bucket_count(), 8u);
  // 0.875 is 7/8 and has an exact binary form, so the exact comparison is sound.
  EXPECT_EQ(map.max_load_factor(), 0.875f);

  std::vector<int> inserted;
  for (int i = 0; i < 100; ++i) {
    // The keys run from -500 to 3163 and differ from one another, so each insert adds an element
    // and the size goes through each value from 1 to 100.
    const int key = i * 37 - 500;  // includes negative keys
    map.insert({key, i});
    inserted.push_back(key);
    SCOPED_TRACE(::testing::Message() << "size " << map.size());
    EXPECT_TRUE(std::has_single_bit(map.bucket_count()));
    EXPECT_EQ(map.bucket_count(), expectedBuckets(map.size()));
    EXPECT_LE(map.load_factor(), 0.875f);
  }
  EXPECT_EQ(keysInOrder(map), inserted);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(map.at(i * 37 - 500), i);
  }
}

TEST(DenseMapBuckets, EraseAndClearNeverShrinkBuckets) {
  IntMap map;
  for (int i = 0; i < 50; ++i) {
    map[i] = i;
  }
  // Fifty elements need 64 buckets. The ten left after the erases would fit into 16, so a
  // container that shrinks would be noticed.
  const std::size_t grown = map.bucket_count();
  for (int i = 0; i < 40; ++i) {
    map.erase(i);
  }
  EXPECT_EQ(map.bucket_count(), grown);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.bucket_count(), grown);
  EXPECT_EQ(map.begin(), map.end());
  // Key 45 outlived the erases and went away with clear(). Finding it now would mean that a bucket
  // still points to a removed element.
  EXPECT_FALSE(map.contains(45));
  map[3] = 30;
  EXPECT_EQ(keysInOrder(map), std::vector<int>{3});
}

TEST(DenseMapBuckets, RehashRebuildsChainsWithoutReordering) {
  fyrne::DenseMap<int, int, CollidingHash> map;
  std::vector<int> keys{9, 4, 12, 7, 1, 30, 8, 2, 15, 11};
  for (int key : keys) {
    map[key] = key * 2;
  }
  // The keys left form three chains of three under this hash: 9, 30, 15, then 4, 7, 1, and 11, 8,
  // 2. Each rehash has to rebuild them.
  map.erase(12);  // 11 moves into 12's slot
  keys = {9, 4, 11, 7, 1, 30, 8, 2, 15};

  struct Step {
    std::size_t request;
    std::size_t expectedBuckets;
  };
  // A request is rounded up to a power of two but never below what the nine elements need, which
  // is 16, since 8 buckets take seven. The step from 1024 to 16 shows that an explicit rehash may
  // shrink, unlike erase, clear and reserve.
  for (const Step step : {Step{1000, 1024}, Step{0, 16}, Step{17, 32}, Step{3, 16}}) {
    SCOPED_TRACE(::testing::Message() << "rehash(" << step.request << ")");
    map.rehash(step.request);
    EXPECT_EQ(map.bucket_count(), step.expectedBuckets);
    EXPECT_EQ(keysInOrder(map), keys);
    for (int key : keys) {
      EXPECT_EQ(map.at(key), key * 2);
    }
    EXPECT_FALSE(map.contains(12));
  }
}

TEST(DenseMapBuckets, ReserveAvoidsRehashAndReallocation) {
  IntMap map;
  map.reserve(100);
  // 64 buckets take 56 elements and 128 take 112, so a reserve for 100 needs 128.
  EXPECT_EQ(map.bucket_count(), 128u);
  map[0] = 0;
  const auto* first = &*map.begin();
  for (int i = 1; i < 100; ++i) {
    map[i] = i;
  }
  EXPECT_EQ(map.bucket_count(), 128u);
  // An unchanged address of the first element shows that the element storage was not reallocated
  // during the 99 insertions after it.
  EXPECT_EQ(&*map.begin(), first);

  map.reserve(10);  // never shrinks
  EXPECT_EQ(map.bucket_count(), 128u);
}

TEST(DenseMapBuckets, LowerMaxLoadFactorGrowsAtOnce) {
  IntMap map;
  for (int i = 0; i < 7; ++i) {
    map[i] = i;
  }
  EXPECT_EQ(map.bucket_count(), 8u);
  // Eight buckets at 0.5 allow four elements, but there are seven, so the map must grow right away
  // and not wait for the next insertion. Sixteen allow eight, which is why the key 7 still fits
  // below and the key 8 does not.
  map.max_load_factor(0.5f);
  EXPECT_EQ(map.bucket_count(), 16u);
  EXPECT_EQ(keysInOrder(map), range(0, 6));
  map[7] = 7;
  map[8] = 8;  // 9 > 16 * 0.5
  EXPECT_EQ(map.bucket_count(), 32u);
}

// --- Lookup ----------------------------------------------------------------------------------

TEST(DenseMapLookup, StringKeysAcceptViewsAndLiterals) {
  fyrne::DenseMap<std::string, int> map{{"apple", 1}, {"banana", 2}, {"cherry", 3}};
  const std::string_view text = "apple pie";
  // The characters after the view are " pie". A lookup that read up to the terminator instead of
  // using the length would search for the whole text.
  const std::string_view apple = text.substr(0, 5);  // not null-terminated

  ASSERT_NE(map.find(apple), map.end());
  EXPECT_EQ(map.find(apple)->second, 1);
  EXPECT_TRUE(map.contains(apple));
  EXPECT_EQ(map.count(apple), 1u);
  EXPECT_EQ(map.at(apple), 1);
  EXPECT_FALSE(map.contains(text));
  // A prefix of a stored key must not match: "appl" is not "apple".
  EXPECT_EQ(map.find(text.substr(0, 4)), map.end());

  EXPECT_EQ(map.at("cherry"), 3);
  const auto& constMap = map;
  EXPECT_EQ(constMap.find(std::string_view{"banana"})->second, 2);
  EXPECT_EQ(constMap.at(std::string_view{"banana"}), 2);

  // The erase by view returns the number of elements removed, so the second call for the same key
  // gives 0 and changes nothing.
  EXPECT_EQ(map.erase(std::string_view{"banana"}), 1u);
  EXPECT_EQ(map.erase(std::string_view{"banana"}), 0u);
  EXPECT_EQ(keysInOrder(map), (std::vector<std::string>{"apple", "cherry"}));
}

TEST(DenseSetLookup, StringKeysAcceptViews) {
  fyrne::DenseSet<std::string> set{"red", "green", "blue"};
  const std::string_view text = "green light";
  EXPECT_TRUE(set.contains(text.substr(0, 5)));
  EXPECT_EQ(*set.find(text.substr(0, 5)), "green");
  EXPECT_FALSE(set.contains(text));
  EXPECT_EQ(set.erase(std::string_view{"red"}), 1u);
  // Erasing "red" from the front moves the last key, "blue", into its place.
  EXPECT_EQ(keysInOrder(set), (std::vector<std::string>{"blue", "green"}));
}

// A key that no probe converts to: only a truly heterogeneous lookup compiles here.
struct Name {
  std::string text;
};

// Both overloads hash the same characters with the same function. They must stay in step: if the
// hash of a Name and that of its text differed, a lookup by text would search the wrong chain.
struct NameHash {
  using is_transparent = void;
  std::uint64_t operator()(const Name& name) const noexcept { return fyrne::fnv1a64(name.text); }
  std::uint64_t operator()(std::string_view text) const noexcept { return fyrne::fnv1a64(text); }
};

struct NameEqual {
  using is_transparent = void;
  // The first overload compares two keys; the other two accept a key and a text in either order,
  // so the container is free in how it passes them.
  bool operator()(const Name& a, const Name& b) const noexcept { return a.text == b.text; }
  bool operator()(const Name& a, std::string_view b) const noexcept { return a.text == b; }
  bool operator()(std::string_view a, const Name& b) const noexcept { return a == b.text; }
};

TEST(DenseMapLookup, ProbesNeedNotConvertToTheKey) {
  fyrne::DenseMap<Name, int, NameHash, NameEqual> map;
  map.emplace(Name{"left"}, 1);
  map.emplace(Name{"right"}, 2);
  EXPECT_EQ(map.at(std::string_view{"right"}), 2);
  EXPECT_TRUE(map.contains(std::string_view{"left"}));
  EXPECT_EQ(map.erase(std::string_view{"left"}), 1u);
  EXPECT_FALSE(map.contains(Name{"left"}));

  fyrne::DenseSet<Name, NameHash, NameEqual> set;
  set.insert(Name{"up"});
  EXPECT_EQ(set.count(std::string_view{"up"}), 1u);
  EXPECT_EQ(set.find(std::string_view{"down"}), set.end());
}

TEST(DenseMapDeathTest, AtOnAMissingKeyEndsTheProcess) {
  auto lookUpMissing = [] {
    // The listener copies the assertion text to stderr, because that is the stream EXPECT_EXIT
    // matches against. It is static so that the registration lasts until the process ends. The
    // precision in the format is needed because a string_view need not be null-terminated.
    static auto listener = fyrne::debug::addAssertionListener([](std::string_view text) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
    fyrne::DenseMap<std::string, int> map{{"present", 1}};
    static_cast<void>(map.at(std::string_view{"absent"}));
  };
  // The statement runs in a child process, so its exit does not end the test run. The child must
  // leave by a regular exit with code 1; being killed by a signal would fail the check.
  EXPECT_EXIT(lookUpMissing(), ::testing::ExitedWithCode(1), "key not present");
}

// --- Insertion flavours ----------------------------------------------------------------------

TEST(DenseMapInsert, ExistingKeysKeepTheirValueUnlessAssigned) {
  IntMap map{{1, 10}, {2, 20}, {3, 30}};

  // insert and emplace leave an existing value as it is and report false with an iterator to the
  // old element; insert_or_assign also reports false but replaces the value.
  auto [insertIt, inserted] = map.insert({2, 99});
  EXPECT_FALSE(inserted);
  EXPECT_EQ(insertIt->second, 20);

  auto [emplaceIt, emplaced] = map.emplace(3, 99);
  EXPECT_FALSE(emplaced);
  EXPECT_EQ(emplaceIt->second, 30);
  EXPECT_EQ(map.size(), 3u);

  auto [assignIt, assignInserted] = map.insert_or_assign(1, 11);
  EXPECT_FALSE(assignInserted);
  EXPECT_EQ(assignIt, map.begin());  // assigned in place
  EXPECT_EQ(map.at(1), 11);

  map[2] += 2;
  EXPECT_EQ(map.at(2), 22);
  EXPECT_EQ(map[4], 0);  // value-initialised and appended

  auto [newIt, added] = map.insert_or_assign(5, 50);
  EXPECT_TRUE(added);
  EXPECT_EQ(newIt->second, 50);
  // The assignments to 1 and 2 did not move them; only the new keys 4 and 5 were appended.
  EXPECT_EQ(keysInOrder(map), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(DenseMapInsert, TryEmplaceLeavesArgumentsAloneWhenKeyExists) {
  fyrne::DenseMap<std::string, std::unique_ptr<int>> map;
  auto first = std::make_unique<int>(1);
  EXPECT_TRUE(map.try_emplace("a", std::move(first)).second);
  // The insertion took ownership, which leaves the source pointer null. The second call below must
  // do the opposite when the key is already there.
  EXPECT_EQ(first, nullptr);

  auto second = std::make_unique<int>(2);
  auto [it, inserted] = map.try_emplace("a", std::move(second));
  EXPECT_FALSE(inserted);
  ASSERT_NE(second, nullptr);  // not moved from
  EXPECT_EQ(*it->second, 1);
}

TEST(DenseMapInsert, StructuredBindingsReachValues) {
  IntMap map{{1, 1}, {2, 2}, {3, 3}};
  // The binding refers to the stored element, so the assignment changes the map itself; the second
  // loop reads the values back from it.
  for (auto& [key, value] : map) {
    value = key * 100;
  }
  for (const auto& [key, value] : map) {
    EXPECT_EQ(value, key * 100);
  }
}

// --- Element lifetime ------------------------------------------------------------------------

TEST(DenseMapLifetime, MoveOnlyValuesSurviveRelocationAndGrowth) {
  // unique_ptr can't be copied, so growth and the filling of gaps have to move the elements. A
  // lost or doubled owner would show as a wrong or null value below.
  fyrne::DenseMap<int, std::unique_ptr<int>> map;
  for (int i = 0; i < 40; ++i) {
    map.try_emplace(i, std::make_unique<int>(i));
  }
  for (int i = 0; i < 40; i += 3) {
    map.erase(i);
  }
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) {
      EXPECT_FALSE(map.contains(i));
    } else {
      ASSERT_TRUE(map.contains(i));
      EXPECT_EQ(*map.at(i), i);
    }
  }
}

TEST(DenseMapLifetime, CopiesAreIndependentAndMovedFromIsReusable) {
  fyrne::DenseMap<std::string, int> original{{"x", 1}, {"y", 2}, {"z", 3}};
  original.erase("x");  // order z, y

  auto copy = original;
  // The new key must not appear in the original, which would happen if the two maps shared
  // storage.
  copy["w"] = 4;
  EXPECT_EQ(keysInOrder(original), (std::vector<std::string>{"z", "y"}));
  EXPECT_EQ(keysInOrder(copy), (std::vector<std::string>{"z", "y", "w"}));

  fyrne::DenseMap<std::string, int> assigned{{"q", 0}};
  assigned = copy;
  EXPECT_EQ(keysInOrder(assigned), keysInOrder(copy));

  auto moved = std::move(copy);
  EXPECT_EQ(keysInOrder(moved), (std::vector<std::string>{"z", "y", "w"}));
  EXPECT_TRUE(copy.empty());  // a moved-from map is empty and usable
  EXPECT_EQ(copy.bucket_count(), 8u);
  // A lookup after the move must not follow bucket links that belonged to the elements taken away.
  EXPECT_FALSE(copy.contains("z"));
  copy["again"] = 1;
  EXPECT_EQ(copy.at("again"), 1);
}

// --- Against a model -------------------------------------------------------------------------

// A plain vector following the same order rules; every operation is applied to both and the
// full contents compared, which catches broken chains (stale links after a relocation, a
// lost chain tail) that a few hand-picked cases miss.
template <typename Map, typename MakeKey>
void runAgainstModel(MakeKey makeKey, unsigned seed) {
  using Key = typename Map::key_type;
  std::vector<std::pair<Key, int>> model;
  Map map;
  std::mt19937 random(seed);
  // The distribution includes both ends, hence bound - 1. The bound must be at least 1.
  auto pick = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
  auto modelFind = [&](const Key& key) {
    return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
  };
  // Mirrors the container's erase. The last element is simply dropped, which also avoids moving an
  // element onto itself.
  auto modelEraseAt = [&](std::size_t index) {
    if (index + 1 != model.size()) {
      model[index] = std::move(model.back());
    }
    model.pop_back();
  };

  for (int step = 0; step < 3000; ++step) {
    // With just 64 possible keys, operations often meet a key that is already present, and the map
    // never holds more than 64 elements.
    const Key key = makeKey(pick(64));
    const int value = pick(1000);
    switch (pick(5)) {
      case 0: {
        // Must be settled before the model is changed, as the key is in the model afterwards in
        // either case.
        const bool fresh = modelFind(key) == model.end();
        if (fresh) {
          model.emplace_back(key, value);
        }
        ASSERT_EQ(map.insert({key, value}).second, fresh);
        break;
      }
      case 1: {
        if (auto it = modelFind(key); it != model.end()) {
          it->second = value;
        } else {
          model.emplace_back(key, value);
        }
        map.insert_or_assign(key, value);
        break;
      }
      case 2: {
        auto it = modelFind(key);
        // Kept in a variable because modelEraseAt invalidates the iterator, and the result is
        // still needed for the check of the return value.
        const bool present = it != model.end();
        if (present) {
          modelEraseAt(static_cast<std::size_t>(it - model.begin()));
        }
        ASSERT_EQ(map.erase(key), present ? 1u : 0u);
        break;
      }
      case 3: {
        // pick needs a bound of at least 1, so an empty model skips this operation.
        if (!model.empty()) {
          const int index = pick(static_cast<int>(model.size()));
          modelEraseAt(static_cast<std::size_t>(index));
          map.erase(map.begin() + index);
        }
        break;
      }
      default: {
        if (auto it = modelFind(key); it != model.end()) {
          ++it->second;
        } else {
          // operator[] creates the missing value as 0 and the increment makes it 1, so the model
          // appends 1 and not the random value.
          model.emplace_back(key, 1);
        }
        ++map[key];
        break;
      }
    }
    ASSERT_EQ(map.size(), model.size()) << "step " << step;
    // Compares order and values in one pass. It reads the elements without looking up keys, so the
    // loops at the end check lookup separately, for present and for absent keys.
    ASSERT_TRUE(std::equal(map.begin(), map.end(), model.begin(), model.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
        << "step " << step;
    ASSERT_LE(map.load_factor(), 0.875f);
  }
  for (const auto& [key, value] : model) {
    ASSERT_EQ(map.at(key), value);
  }
  for (int k = 0; k < 64; ++k) {
    ASSERT_EQ(map.contains(makeKey(k)), modelFind(makeKey(k)) != model.end());
  }
}

TEST(DenseMapModel, MatchesVectorModel) {
  // Fixed seeds make a failing run repeatable with the same standard library; the distribution may
  // give other numbers with a different one.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    {
      SCOPED_TRACE("int keys, default hash");
      runAgainstModel<IntMap>([](int k) { return k; }, seed);
    }
    {
      SCOPED_TRACE("int keys, colliding hash");
      runAgainstModel<fyrne::DenseMap<int, int, CollidingHash>>([](int k) { return k; }, seed);
    }
    {
      SCOPED_TRACE("string keys");
      // The lengths vary with k % 4: key 4 is "key-4" alone, while key 3 gets thirty exclamation
      // marks and is 35 characters long. Short strings usually live inside the string object and
      // long ones on the heap, so moving elements is tried with both.
      runAgainstModel<fyrne::DenseMap<std::string, int>>(
          [](int k) { return "key-" + std::to_string(k) + std::string(static_cast<std::size_t>(k % 4) * 10, '!'); },
          seed);
    }
  }
}

}  // namespace
