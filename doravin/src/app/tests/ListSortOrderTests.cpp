// The comparisons of the list sorts are strict weak orders, as std::sort needs, and sort the
// keys as a plain reference order does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/actions/catalog/detail/AssetSortKey.h"
#include "app/actions/catalog/detail/ProductSortKey.h"
#include "app/actions/detail/ListEntities.h"
#include "app/model/ProductVariant.h"
#include "support/TypeDbFixture.h"

namespace qeth::app {
namespace {

using actions::detail::AssetOrder;
using actions::detail::AssetSortKey;
using actions::detail::ProductOrder;
using actions::detail::ProductSortKey;
using fyrne::EntityId;

constexpr int kKeySets = 2000;

// Checks irreflexivity, transitivity and transitivity of incomparability over every triple.
template <typename Key, typename Less>
void expectStrictWeakOrder(const std::vector<Key>& keys, const Less& less) {
  const auto equivalent = [&](const Key& a, const Key& b) { return !less(a, b) && !less(b, a); };
  for (const Key& a : keys) {
    ASSERT_FALSE(less(a, a));
    for (const Key& b : keys) {
      for (const Key& c : keys) {
        if (less(a, b) && less(b, c)) {
          ASSERT_TRUE(less(a, c));
        }
        if (equivalent(a, b) && equivalent(b, c)) {
          ASSERT_TRUE(equivalent(a, c));
        }
      }
    }
  }
}

// Small pools, so that equal values and equal names are common.
std::optional<std::string> pick(std::mt19937& random, const std::vector<std::optional<std::string>>& pool) {
  return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
}

TEST(ProductSortOrderTest, IsStrictWeakOrderThatSortsAsTheReference) {
  const std::vector<std::optional<std::string>> names = {"a", "B", "ab", "", "b"};
  const std::vector<std::optional<std::string>> optionalNames = {std::nullopt, "a", "", "Z", "z"};
  std::mt19937 random(12345);
  for (int set = 0; set < kKeySets; ++set) {
    SCOPED_TRACE(set);
    std::vector<model::ProductVariant> variants(std::uniform_int_distribution<std::size_t>(2, 9)(random));
    for (model::ProductVariant& v : variants) {
      v.productName = *pick(random, names);
      v.variantName = pick(random, optionalNames);
      v.brandName = pick(random, optionalNames);
      v.earliestReleaseDate = fyrne::TimePoint(std::chrono::nanoseconds(static_cast<long long>(random() % 3) - 1));
      v.totalExtractedSize = fyrne::ByteSize(static_cast<unsigned long long>(random() % 3));
    }
    std::vector<ProductSortKey> keys;
    for (std::size_t i = 0; i < variants.size(); ++i) {
      keys.push_back(ProductSortKey::of(variants[i], static_cast<EntityId>(i + 1)));
    }
    const auto sortBy = static_cast<ProductListSortBy>(set % 5);
    const auto order = set % 2 == 0 ? ListSortOrder::kAsc : ListSortOrder::kDesc;
    const ProductOrder less(sortBy, order);
    expectStrictWeakOrder(keys, less);

    // The reference: a tuple per key in which a missing text is (false, "") and sorts first.
    const auto text = [](const std::optional<std::string_view>& t) {
      return std::make_tuple(t.has_value(), t.value_or(std::string_view()));
    };
    const auto rank = [&](const ProductSortKey& k) {
      const auto name = std::tuple_cat(std::make_tuple(k.productName), text(k.variantName));
      switch (sortBy) {
        case ProductListSortBy::kReleaseDate:
          return std::tuple_cat(std::make_tuple(k.releaseDate, 0ULL, true, std::string_view()), name);
        case ProductListSortBy::kFileSize:
          return std::tuple_cat(std::make_tuple(0LL, k.size, true, std::string_view()), name);
        case ProductListSortBy::kBrand:
          return std::tuple_cat(std::make_tuple(0LL, 0ULL), text(k.brandName), name);
        default:
          return std::tuple_cat(std::make_tuple(0LL, 0ULL, true, std::string_view()), name);
      }
    };
    std::vector<ProductSortKey> expected = keys;
    std::stable_sort(expected.begin(), expected.end(), [&](const ProductSortKey& a, const ProductSortKey& b) {
      return order == ListSortOrder::kAsc ? rank(a) < rank(b) : rank(b) < rank(a);
    });
    std::sort(keys.begin(), keys.end(), less);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(rank(keys[i]), rank(expected[i])) << "at " << i;  // equal keys in either order
    }
  }
}

class AssetSortOrderTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
  }
};

TEST_F(AssetSortOrderTest, IsStrictWeakOrderThatSortsAsTheReference) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::optional<std::string>> names = {"a", "b", "B", ""};
  std::mt19937 random(54321);
  for (int set = 0; set < kKeySets; ++set) {
    SCOPED_TRACE(set);
    const bool ascending = set % 2 == 0;
    std::vector<AssetSortKey> keys;
    const std::size_t count = std::uniform_int_distribution<std::size_t>(2, 9)(random);
    for (std::size_t i = 0; i < count; ++i) {
      fyrne::Any value;
      switch (random() % 5) {
        case 0:  // not read
          break;
        case 1:
          value = fyrne::Any(std::optional<double>());
          break;
        case 2:
          value = fyrne::Any(kNaN);
          break;
        case 3:
          value = fyrne::Any(std::optional<double>(static_cast<double>(random() % 3)));
          break;
        default:
          value = fyrne::Any(static_cast<double>(random() % 3));
          break;
      }
      keys.push_back(AssetSortKey::of(std::move(value), *pick(random, names), static_cast<EntityId>(count - i)));
    }
    const AssetOrder less(ascending);
    expectStrictWeakOrder(keys, less);

    // The reference: value-less first, then value, then name; all reversed when descending;
    // the entity id ascending last.
    const auto rank = [](const AssetSortKey& k) {
      const double* value = k.value.tryGet<double>();
      return std::make_tuple(value != nullptr, value != nullptr ? *value : 0.0, k.fileName);
    };
    std::vector<AssetSortKey> expected = keys;
    std::stable_sort(expected.begin(), expected.end(), [&](const AssetSortKey& a, const AssetSortKey& b) {
      if (rank(a) != rank(b)) {
        return ascending ? rank(a) < rank(b) : rank(b) < rank(a);
      }
      return a.entity < b.entity;
    });
    std::sort(keys.begin(), keys.end(), less);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].entity, expected[i].entity) << "at " << i;
    }
  }
}

TEST_F(AssetSortOrderTest, ValuesMissingOnEitherSideNoLongerFormACircle) {
  std::vector<AssetSortKey> keys = {
      AssetSortKey::of(fyrne::Any(2.0), "a", EntityId{1}),
      AssetSortKey::of(fyrne::Any(std::optional<double>()), "b", EntityId{2}),
      AssetSortKey::of(fyrne::Any(1.0), "c", EntityId{3}),
  };
  for (const bool ascending : {true, false}) {
    SCOPED_TRACE(ascending);
    std::sort(keys.begin(), keys.end(), AssetOrder(ascending));
    std::vector<std::string> names;
    for (const AssetSortKey& key : keys) {
      names.push_back(key.fileName);
    }
    const std::vector<std::string> expected = ascending ? std::vector<std::string>{"b", "c", "a"}
                                                        : std::vector<std::string>{"a", "c", "b"};
    EXPECT_EQ(names, expected);
  }
}

// The sort keys point into copies of the names: each copy must equal its text and stay put
// while later copies fill more blocks, also for a text longer than a block.
TEST(TextArenaTest, CopiesStayEqualToTheirTextsAcrossBlocks) {
  actions::detail::TextArena arena;
  std::vector<std::string> texts = {"", "a", std::string(70000, 'x')};
  for (int i = 0; i < 20000; ++i) {
    texts.push_back("Name " + std::to_string(i));
  }
  texts.push_back(std::string(100000, 'y'));
  texts.push_back("after");
  std::vector<std::string_view> copies;
  for (const std::string& text : texts) {
    copies.push_back(arena.copy(text));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(copies[i], texts[i]) << i;
    ASSERT_TRUE(texts[i].empty() || copies[i].data() != texts[i].data()) << i;
  }
}

}  // namespace
}  // namespace qeth::app
