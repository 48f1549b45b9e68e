// Sorting a product list: the positions the product browser lays its cards out by, and the
// card grid's items per row.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/actions/catalog/DoSortProductVariants.h"
#include "app/gui/CardGridLayout.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductVariant.h"
#include "fyrne/AsyncHandle.h"
#include "support/ListActionTest.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using Sort = actions::DoSortProductVariants;

// The constructor is not explicit, so the tables can write an item as {"Banjo", "Live"} and leave
// out the trailing fields.
struct Item {
  Item(std::string productName, std::optional<std::string> variantName = {}, std::optional<std::string> brandName = {},
       long long releasedAt = 0, unsigned long long sizeInBytes = 0)
      : product(std::move(productName)), variant(std::move(variantName)), brand(std::move(brandName)),
        released(releasedAt), size(sizeInBytes) {}

  std::string product;
  std::optional<std::string> variant;
  std::optional<std::string> brand;
  long long released = 0;
  unsigned long long size = 0;
};

// `released` is a count of nanoseconds. The latest date is its negative, so items released at 10
// and 30 would come out in reverse if the sort read the wrong date.
model::ProductVariant variantOf(long long id, const Item& item) {
  model::ProductVariant v;
  v.variantId = id;
  v.productName = item.product;
  v.variantName = item.variant;
  v.brandName = item.brand;
  v.earliestReleaseDate = fyrne::TimePoint(std::chrono::nanoseconds(item.released));
  // The newest release must not decide the order.
  v.latestReleaseDate = fyrne::TimePoint(std::chrono::nanoseconds(-item.released));
  v.totalExtractedSize = fyrne::ByteSize(item.size);
  return v;
}

// Sets the key and the direction only; the filter fields keep their defaults.
model::ProductListViewState sortedBy(ProductListSortBy sortBy, ListSortOrder order) {
  model::ProductListViewState state;
  state.sortBy = sortBy;
  state.sortOrder = order;
  return state;
}

class ProductListSortTest : public testing::ListActionTest {
protected:
  // Ids start at 1 in each call and follow the item order, and entities[i] belongs to items[i].
  std::vector<EntityId> addItems(EntityId root, const std::vector<Item>& items) {
    std::vector<EntityId> entities;
    for (const Item& item : items) {
      entities.push_back(addChild(root, variantOf(static_cast<long long>(entities.size()) + 1, item)));
    }
    return entities;
  }
  // The item indexes in the order of their positions.
  std::vector<int> sortedOrder(const std::vector<EntityId>& entities) {
    // Inverts the positions: {2, 0, 1} means that item 0 is in place 2, item 1 in place 0 and item
    // 2 in place 1, which gives the order {1, 2, 0}.
    const std::vector<int> indexes = positions(entities);
    // A place no entity holds stays -1, so two entities with the same position leave a gap and the
    // comparison in the test fails.
    std::vector<int> order(entities.size(), -1);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      EXPECT_GE(indexes[i], 0);
      EXPECT_LT(indexes[i], static_cast<int>(entities.size()));
      // EXPECT records a failure and carries on, so this check is what keeps a bad position from
      // writing outside `order`.
      if (indexes[i] >= 0 && indexes[i] < static_cast<int>(entities.size())) {
        order[static_cast<std::size_t>(indexes[i])] = static_cast<int>(i);
      }
    }
    return order;
  }
};

// Equal keys fall back to the name: both items released at 10 sort "a" before "c". Descending is
// the exact reverse, ties included, so {1, 2, 3, 0} becomes {0, 3, 2, 1}. Items without a brand
// come before every brand when ascending.
TEST_F(ProductListSortTest, SortKeyAndDirectionGiveThePositions) {
  using enum ProductListSortBy;
  constexpr ListSortOrder kAsc = ListSortOrder::kAsc;
  constexpr ListSortOrder kDesc = ListSortOrder::kDesc;
  const std::vector<Item> names = {{"banjo"}, {"Zither"}, {"Banjo", "Live"}, {"Banjo"}, {"Banjo", "Dry"}};
  const std::vector<Item> dated = {{"b", {}, {}, 30}, {"a", {}, {}, 10}, {"c", {}, {}, 10}, {"d", {}, {}, 20}};
  const std::vector<Item> sized = {{"b", {}, {}, 0, 5}, {"c", {}, {}, 0, 1}, {"a", {}, {}, 0, 5}};
  const std::vector<Item> branded = {
      {"b", {}, "Zeta"}, {"d", {}, std::nullopt}, {"a", {}, "Alpha"}, {"c", {}, std::nullopt}, {"e", {}, "Alpha"}};
  struct Case {
    const char* name;
    const std::vector<Item>* items;
    ProductListSortBy sortBy;
    ListSortOrder order;
    std::vector<int> expected;
  };
  // The last two rows use values outside the enums. An unknown direction gives the descending
  // order, and an unknown key gives a, b, c for the sized items, which is {2, 0, 1} and not the
  // size order {1, 2, 0}.
  const Case cases[] = {
      // Upper-case names first; no variant name before a variant name.
      {"name ascending", &names, kName, kAsc, {3, 4, 2, 1, 0}},
      {"name descending", &names, kName, kDesc, {0, 1, 2, 4, 3}},
      {"release date ascending", &dated, kReleaseDate, kAsc, {1, 2, 3, 0}},
      {"release date descending", &dated, kReleaseDate, kDesc, {0, 3, 2, 1}},
      {"size ascending", &sized, kFileSize, kAsc, {1, 2, 0}},
      {"size descending", &sized, kFileSize, kDesc, {0, 2, 1}},
      {"brand ascending", &branded, kBrand, kAsc, {3, 1, 2, 4, 0}},
      {"brand descending", &branded, kBrand, kDesc, {0, 4, 2, 1, 3}},
      {"other order sorts descending", &names, kName, static_cast<ListSortOrder>(7), {0, 1, 2, 4, 3}},
      {"other key sorts by name", &sized, static_cast<ProductListSortBy>(9), kAsc, {2, 0, 1}},
  };
  long long partnerId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new partner for each case, so positions written by an earlier case can't satisfy this one.
    const EntityId root = addPartner(++partnerId);
    ASSERT_TRUE(storage().assignOrUpdate(root, sortedBy(c.sortBy, c.order)).hasValue());
    const std::vector<EntityId> entities = addItems(root, *c.items);
    const auto ran = run<Sort>(root);
    ASSERT_TRUE(ran) << internalErrorText(ran);
    EXPECT_EQ(sortedOrder(entities), c.expected);
  }
}

TEST_F(ProductListSortTest, RootWithoutViewStateGetsTheDefaultOne) {
  const std::vector<EntityId> entities = addItems(m_root, {{"b"}, {"a"}, {"c"}});
  ASSERT_TRUE(run<Sort>(m_root));
  EXPECT_EQ(sortedOrder(entities), (std::vector<int>{1, 0, 2}));
  // The sort stores the default view state on a root that had none, so it can be read back here.
  const auto state = storage().get<model::ProductListViewState>(m_root);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->value()->layout, ProductListLayout::kGrid);
  EXPECT_EQ(state->value()->sortBy, ProductListSortBy::kName);
  EXPECT_EQ(state->value()->sortOrder, ListSortOrder::kAsc);
  EXPECT_EQ(state->value()->availability, AvailabilityFilter::kAll);
  EXPECT_EQ(state->value()->textFilter, "");
}

TEST_F(ProductListSortTest, UnchangedOrderWritesNoPosition) {
  ASSERT_TRUE(storage().assignOrUpdate(m_root, sortedBy(ProductListSortBy::kName, ListSortOrder::kAsc)).hasValue());
  {
    testing::ChildSignalCounter signals(storage(), m_root);
    ASSERT_TRUE(run<Sort>(m_root)) << "an empty list";
    EXPECT_EQ(signals.count(), 0);
  }
  const std::vector<EntityId> entities = addItems(m_root, {{"b"}, {"a"}, {"c"}});
  {
    testing::ChildSignalCounter signals(storage(), m_root);
    ASSERT_TRUE(run<Sort>(m_root));
    // Fresh variants have no position, so all three are written.
    EXPECT_EQ(signals.count(), 3);
  }
  {
    testing::ChildSignalCounter signals(storage(), m_root);
    ASSERT_TRUE(run<Sort>(m_root));
    EXPECT_EQ(signals.count(), 0);
    EXPECT_EQ(sortedOrder(entities), (std::vector<int>{1, 0, 2}));
  }
  // Positions that are no longer in order, or held twice, are rewritten where they differ.
  ASSERT_TRUE(storage().assignOrUpdate(m_root, sortedBy(ProductListSortBy::kName, ListSortOrder::kDesc)).hasValue());
  {
    testing::ChildSignalCounter signals(storage(), m_root);
    ASSERT_TRUE(run<Sort>(m_root));
    // Ascending, b, a and c hold 1, 0 and 2; descending they need 1, 2 and 0. Only "a" and "c"
    // change.
    EXPECT_EQ(signals.count(), 2) << "\"b\" keeps its place";
    EXPECT_EQ(sortedOrder(entities), (std::vector<int>{2, 0, 1}));
  }
  // Gives "c" the place "b" already holds, so place 0 is empty and place 1 is taken twice. The
  // next sort has to put "c" back to 0.
  ASSERT_TRUE(storage().assignOrUpdate(entities[2], common::model::SortPosition{1}).hasValue());
  ASSERT_TRUE(run<Sort>(m_root));
  EXPECT_EQ(sortedOrder(entities), (std::vector<int>{2, 0, 1}));
}

TEST_F(ProductListSortTest, SortOnWorkerSurvivesVariantsComingAndGoing) {
  constexpr int kVariants = 10000;
  std::vector<Item> items;
  for (int i = 0; i < kVariants; ++i) {
    // 7919 shares no factor with 10000, so the products modulo 10000 hit every number once: the
    // names are distinct and shuffled.
    items.push_back({"Product " + std::to_string((i * 7919) % kVariants)});
  }
  std::vector<EntityId> entities = addItems(m_root, items);
  long long nextId = kVariants + 1;
  ASSERT_TRUE(host().system().start());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A queue of the test's own: the application controller cancels "app" when the start's
    // import fails, as it does without a settings folder.
    auto handle = host().runner().runAsync("sortTest", Sort{}, m_root);
    ASSERT_TRUE(handle) << handle.error().message();
    // Stays empty until the callback runs, so it also tells the loop below when the sort has
    // finished.
    std::optional<fyrne::Result<fyrne::Nothing>> result;
    handle->onResult([&](const fyrne::Result<fyrne::Nothing>& finished) { result = finished; });
    // The main thread destroys and creates variants while the sort runs.
    std::size_t next = 0;
    std::vector<EntityId> destroyed;
    ASSERT_TRUE(host().tickUntil([&] {
      // Each call replaces at most 20 variants and steps by 7, so indexes 0, 7, 14 and so on are
      // each destroyed at most once in a round. The changes come before the test of `result`, so
      // at least one batch is always made.
      for (int i = 0; i < 20 && next < entities.size(); ++i, next += 7) {
        storage().destroy(entities[next]);
        destroyed.push_back(entities[next]);
        const long long id = nextId++;
        addChild(m_root, variantOf(id, {"New " + std::to_string(id)}));
      }
      return result.has_value();
    }));
    EXPECT_TRUE(*result) << result->error().message();
    // The sort's commit does not bring back what the main thread destroyed.
    for (const EntityId entity : destroyed) {
      EXPECT_FALSE(storage().contains(entity)) << static_cast<std::uint32_t>(entity);
    }
    // Every position written is held by one entity only.
    std::set<int> seen;
    for (const EntityId entity : testing::childrenOf<model::ProductVariant>(storage(), m_root)) {
      const auto position = storage().get<common::model::SortPosition>(entity);
      // A variant created while the sort was running may have no position yet, so a missing one is
      // no failure.
      if (position) {
        EXPECT_TRUE(seen.insert(position->value()->index).second) << position->value()->index;
      }
    }
    // The next round needs the current children: the old vector still names destroyed entities and
    // lacks the new ones.
    entities = testing::childrenOf<model::ProductVariant>(storage(), m_root);
  }
}

// A long list is read in parts at the same time. Faults: a variant lost, repeated or given
// the key of another at a part boundary.
TEST_F(ProductListSortTest, LongListsSortAsOnePass) {
  long long partner = 0;
  for (const std::size_t count : testing::kLongListLengths) {
    SCOPED_TRACE(::testing::Message() << count << " variants");
    const EntityId root = addPartner(++partner);
    // Distinct names in an order apart from the list's: item i sorts to place ranks[i].
    std::vector<Item> items;
    std::vector<int> ranks;
    for (std::size_t i = 0; i < count; ++i) {
      // With a count of 10 this gives 0, 9, 8, 7 and so on. The ranks are distinct as long as the
      // count is no multiple of 7919.
      ranks.push_back(static_cast<int>((i * 7919) % count));
      std::string digits = std::to_string(ranks.back());
      // Padding to six digits makes text order equal number order: "000009" sorts before "000010",
      // while "9" would sort after "10". A rank of more than six digits would make the subtraction
      // wrap around.
      items.push_back({"Product " + std::string(6 - digits.size(), '0') + digits});
    }
    const std::vector<EntityId> entities = addItems(root, items);
    for (const ListSortOrder order : {ListSortOrder::kAsc, ListSortOrder::kDesc}) {
      ASSERT_TRUE(storage().assignOrUpdate(root, sortedBy(ProductListSortBy::kName, order)).hasValue());
      ASSERT_TRUE(run<Sort>(root));
      std::vector<int> expected = ranks;
      if (order == ListSortOrder::kDesc) {
        for (int& rank : expected) {
          // Mirrors the rank: of ten items, the one at place 9 ascending is at place 0 descending.
          rank = static_cast<int>(count) - 1 - rank;
        }
      }
      // The ranks already are positions, so they are compared directly without sortedOrder().
      EXPECT_TRUE(positions(entities) == expected) << (order == ListSortOrder::kAsc ? "ascending" : "descending");
    }
  }
}

TEST(CardGridLayoutTest, ItemsPerRowFollowTheAvailableWidth) {
  struct Case {
    float width;
    int itemWidth;
    int gap;
    bool columnMode;
    int expected;
  };
  // A row of n items needs n widths and n - 1 gaps: two items take 200 + 20 + 200 = 420, so 419.9
  // still gives one, and three need 640. Outside column mode, with zero sizes or with a negative
  // width, the result is 1.
  const Case cases[] = {
      {419, 200, 20, true, 1},  {420, 200, 20, true, 2},  {500, 200, 20, true, 2},
      {700, 200, 20, true, 3},  {419.9f, 200, 20, true, 1}, {700, 200, 20, false, 1},
      {700, 0, 0, true, 1},     {-5, 200, 20, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(gui::cardGridItemsPerRow(c.width, c.itemWidth, c.gap, c.columnMode), c.expected);
  }
}

}  // namespace
}  // namespace qeth::app
