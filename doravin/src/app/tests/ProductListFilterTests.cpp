// Filtering a product list: the text, availability and product-group filters tag the variants
// the product browser shows.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/catalog/DoFilterProductVariants.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/DenseMap.h"
#include "support/ListActionTest.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using model::ProductIncludedByFiltersTag;
using Filter = actions::DoFilterProductVariants;

// Builds a variant with just an id and the three searchable names. A name that isn't passed stays
// nullopt, so a test can tell a missing variant or brand name from an empty product name.
model::ProductVariant productVariant(long long id, std::string product, std::optional<std::string> variantName = {},
                              std::optional<std::string> brand = {}) {
  model::ProductVariant v;
  v.variantId = id;
  v.productName = std::move(product);
  v.variantName = std::move(variantName);
  v.brandName = std::move(brand);
  return v;
}

// Sets the text and the availability and leaves the other view state fields at their defaults, so
// a test varies one filter at a time.
model::ProductListViewState filterBy(std::string text, AvailabilityFilter availability = AvailabilityFilter::kAll) {
  model::ProductListViewState state;
  state.textFilter = std::move(text);
  state.availability = availability;
  return state;
}

// Base of the filter tests. Each test builds a list and compares the indexes filtered() returns;
// the storage, run() and the addChild() and addPartner() helpers come from ListActionTest.
class ProductListFilterTest : public testing::ListActionTest {
protected:
  // Runs the filter on `root` with the view state; the indexes of the tagged entities.
  std::vector<int> filtered(EntityId root, const model::ProductListViewState& state,
                            const std::vector<EntityId>& variants) {
    // Replaces the view state of an earlier call on the same root, so a test can run many filters
    // on one list. The tags of the earlier run stay on the variants, and the action itself has to
    // take them off.
    EXPECT_TRUE(storage().assignOrUpdate(root, state).hasValue());
    const auto ran = run<Filter>(root);
    // EXPECT is needed here because gtest's ASSERT macros return without a value and don't compile
    // in a function that returns a vector.
    EXPECT_TRUE(ran) << internalErrorText(ran);
    std::vector<int> tagged;
    // Walks `variants` and not the stored list, so the result is in ascending index order whatever
    // order the storage keeps its children in.
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (has<ProductIncludedByFiltersTag>(variants[i])) {
        tagged.push_back(static_cast<int>(i));
      }
    }
    const auto counts = storage().get<model::ProductListFilterState>(root);
    EXPECT_TRUE(counts);
    if (counts) {
      // Holds only if the caller passes every variant below `root`. A variant left out of
      // `variants` makes the total differ even when the tags are right.
      EXPECT_EQ(counts->value()->totalItemCount, static_cast<int>(variants.size()));
      EXPECT_EQ(counts->value()->filteredItemCount, static_cast<int>(tagged.size()));
    }
    return tagged;
  }
};

TEST_F(ProductListFilterTest, TextFilterSearchesEachNameCaselessly) {
  // The place in this vector is the number used in the expected results: index 4 is the variant
  // with an empty name, index 6 the one with sharp s in both names.
  const std::vector<EntityId> variants = {
      addChild(m_root, productVariant(1, "Grand Piano", "Studio", "Ivory Works")),
      addChild(m_root, productVariant(2, "Upright Piano")),
      addChild(m_root, productVariant(3, "Violin Ensemble", "Legato", "Bow-Tech")),
      addChild(m_root, productVariant(4, "Solo Cello", std::nullopt, "String Theory")),
      addChild(m_root, productVariant(5, "")),
      addChild(m_root, productVariant(6, "Drum Kit", "Vintage", "pianoforte Labs")),
      addChild(m_root, productVariant(7, "Straße", "Groß")),
  };
  struct Case {
    const char* text;
    std::vector<int> tagged;
  };
  // A hyphen excludes only in front of a term. Inside "bow-tech" it is part of the word, and alone
  // it forms no term, so all seven variants pass. Several terms must all hold: "piano -grand"
  // finds 0, 1 and 5, then drops 0.
  const Case cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6}},
      {"PIANO", {0, 1, 5}},  // any case, inside a longer word, in the brand
      {"-piano", {2, 3, 4, 6}},
      {"\"grand piano\"", {0}},
      {"\"piano studio\"", {}},  // spans the product and the variant name
      {"bow-tech", {2}},
      {"-", {0, 1, 2, 3, 4, 5, 6}},
      {"-cello\"grand piano\"", {1, 2, 4, 5, 6}},  // word and phrase both excluded
      {"o", {0, 1, 2, 3, 5, 6}},                   // the variant without any name text fails
      {"piano -grand", {1, 5}},
      {"STRASSE gross", {6}},  // full case folding
      {"\xff piano", {0, 1, 2, 3, 4, 5, 6}},  // malformed UTF-8: no terms
  };
  // All cases share one list, so stale tags would show: the empty text tags all seven variants,
  // and "PIANO" right after it must leave just 0, 1 and 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(filtered(m_root, filterBy(c.text), variants), c.tagged);
  }
}

TEST_F(ProductListFilterTest, AvailabilityFilterByDownloadState) {
  struct State {
    bool installed;
    bool available;
    bool update;
  };
  // Indexes 0 to 5 in the expected results refer to these rows. The last row has an update tag but
  // no available version, which separates a filter that reads the tag from one that reads the
  // version.
  const State states[] = {
      {false, false, false}, {true, false, false}, {false, true, false},
      {true, true, false},   {true, true, true},   {true, false, true},
  };
  std::vector<EntityId> variants;
  for (const State& s : states) {
    // The id is the size before the push at the end of the loop plus one. The version below
    // computes the same value, so both carry the same variantId.
    const EntityId entity = addChild(m_root, productVariant(static_cast<long long>(variants.size()) + 1, "Piano"));
    if (s.installed) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductInstalledTag{}).hasValue());
    }
    if (s.available) {
      model::AvailableProductVariantVersion version;
      version.variantId = static_cast<long long>(variants.size()) + 1;
      ASSERT_TRUE(storage().assignOrUpdate(entity, version).hasValue());
    }
    if (s.update) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductUpdateAvailableTag{}).hasValue());
    }
    variants.push_back(entity);
  }
  struct Case {
    AvailabilityFilter availability;
    std::vector<int> tagged;
  };
  // kAvailable needs a version and no installed tag, which leaves row 2. kUnavailable looks at the
  // version alone: rows 0, 1 and 5 have none, although 1 and 5 are installed. A value outside the
  // enum filters nothing, like kAll.
  const Case cases[] = {
      {AvailabilityFilter::kAll, {0, 1, 2, 3, 4, 5}},
      {AvailabilityFilter::kInstalled, {1, 3, 4, 5}},
      {AvailabilityFilter::kAvailable, {2}},  // installed and downloadable is not "available"
      {AvailabilityFilter::kUpdateAvailable, {4, 5}},
      {AvailabilityFilter::kUnavailable, {0, 1, 5}},  // installed without a version passes
      {static_cast<AvailabilityFilter>(9), {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.availability));
    EXPECT_EQ(filtered(m_root, filterBy("", c.availability), variants), c.tagged);
  }
}

// Adds product groups to the filter tests. Groups and variants are children of the same partner
// entity, which is also the root the filter runs on.
class ProductGroupFilterTest : public ProductListFilterTest {
protected:
  // The base fixture is set up before addPartner() uses it.
  void SetUp() override {
    ProductListFilterTest::SetUp();
    m_partner = addPartner(7);
  }

  // The tree exists only in the parentId values, as every group entity is a direct child of the
  // partner. A parent can therefore be named before its group is added, which the cycle test
  // needs.
  EntityId addGroup(long long id, std::optional<long long> parentId) {
    cloud::model::ProductGroup group;
    group.id = id;
    group.parentId = parentId;
    return addChild(m_partner, group);
  }
  // nullopt leaves the variant without an association, while an empty vector gives it an
  // association that lists no group. The filter meets both forms, so the tests can build both.
  EntityId addVariantIn(long long id, std::optional<std::vector<long long>> groups) {
    const EntityId entity = addChild(m_partner, productVariant(id, "Piano"));
    if (groups) {
      model::ProductGroupAssociation association;
      association.variantId = id;
      association.groups.assign(groups->begin(), groups->end());
      EXPECT_TRUE(storage().assignOrUpdate(entity, association).hasValue());
    }
    return entity;
  }
  // A group counts as selected while it has the tag, so deselecting removes the component instead
  // of writing a value.
  void select(EntityId group, bool selected) {
    if (selected) {
      ASSERT_TRUE(storage().assignOrUpdate(group, model::TreeViewNodeSelectedTag{}).hasValue());
    } else {
      storage().remove(group, fyrne::typeInfo<model::TreeViewNodeSelectedTag>().id);
    }
  }

  EntityId m_partner{};
};

// The groups form the chain 1, 2, 3 with group 4 beside it. Selecting 1 has to reach 3 through 2,
// so variant 0 passes. The variants with group 4, no association or an empty one fail, and pass
// again once no group is selected.
TEST_F(ProductGroupFilterTest, SelectedGroupPassesVariantsOfItsWholeSubtree) {
  const EntityId parent = addGroup(1, std::nullopt);
  addGroup(2, 1);
  addGroup(3, 2);
  addGroup(4, std::nullopt);
  const std::vector<EntityId> variants = {
      addVariantIn(11, std::vector<long long>{3}),  // only in the grandchild
      addVariantIn(12, std::vector<long long>{4}),
      addVariantIn(13, std::nullopt),
      addVariantIn(14, std::vector<long long>{}),
  };
  select(parent, true);
  EXPECT_EQ(filtered(m_partner, filterBy(""), variants), std::vector<int>{0});
  select(parent, false);
  // The parentheses keep the preprocessor from splitting the list at its commas into extra macro
  // arguments.
  EXPECT_EQ(filtered(m_partner, filterBy(""), variants), (std::vector<int>{0, 1, 2, 3}));
}

// Groups 20 and 21 name each other as parent. Going down from 20 leads to 21 and from there to
// both 20 and 22, so the descent must stop at a group it has already met and still take in 22.
// Group 99 belongs to no entity.
TEST_F(ProductGroupFilterTest, GroupsThatAreEachOthersParentEndTheDescent) {
  const EntityId first = addGroup(20, 21);
  addGroup(21, 20);
  addGroup(22, 21);
  const std::vector<EntityId> variants = {
      addVariantIn(11, std::vector<long long>{22}),
      addVariantIn(12, std::vector<long long>{99}),
  };
  select(first, true);
  EXPECT_EQ(filtered(m_partner, filterBy(""), variants), std::vector<int>{0});
}

TEST_F(ProductListFilterTest, EveryRunEndsTheMultiSelection) {
  const EntityId shown = addChild(m_root, productVariant(1, "Piano"), model::ProductSelectedTag{});
  const EntityId hidden = addChild(m_root, productVariant(2, "Cello"), model::ProductSelectedTag{});
  // Has the selection tag but is no variant. It loses the tag too, yet filtered() expects a total
  // of two, so it must not be counted.
  const EntityId other = addChild(m_root, model::ProductSelectedTag{});
  EXPECT_EQ(filtered(m_root, filterBy("piano"), {shown, hidden}), std::vector<int>{0});
  for (const EntityId entity : {shown, hidden, other}) {
    EXPECT_FALSE(has<model::ProductSelectedTag>(entity));
  }
}

TEST_F(ProductListFilterTest, RootWithoutViewStateFiltersNothingOut) {
  const EntityId installed = addChild(m_root, productVariant(1, "Piano"), model::ProductInstalledTag{});
  const EntityId plain = addChild(m_root, productVariant(2, "Cello"));
  // Calls the action directly, because filtered() would first write the view state whose absence
  // is tested here.
  ASSERT_TRUE(run<Filter>(m_root));
  EXPECT_TRUE(has<ProductIncludedByFiltersTag>(installed));
  EXPECT_TRUE(has<ProductIncludedByFiltersTag>(plain));
  const auto counts = storage().get<model::ProductListFilterState>(m_root);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->value()->filteredItemCount, 2);
}

// A bare entity is refused before anything is written: the child keeps its selection tag, gains no
// filter tag, and no counts appear on the entity.
TEST_F(ProductListFilterTest, EntityThatIsNoListIsRefusedUntouched) {
  const EntityId notAList = storage().create();
  const EntityId child = addChild(notAList, productVariant(1, "Piano"), model::ProductSelectedTag{});
  const auto ran = run<Filter>(notAList);
  ASSERT_FALSE(ran);
  EXPECT_EQ(internalErrorText(ran), "Product list not found");
  EXPECT_FALSE(has<ProductIncludedByFiltersTag>(child));
  EXPECT_TRUE(has<model::ProductSelectedTag>(child));
  EXPECT_FALSE(has<model::ProductListFilterState>(notAList));
}

TEST_F(ProductListFilterTest, UnchangedResultChangesNoVariant) {
  const std::vector<EntityId> variants = {addChild(m_root, productVariant(1, "Piano")),
                                          addChild(m_root, productVariant(2, "Cello"))};
  // The first run adds the tag to "Piano" and sets the state the later runs are measured against.
  EXPECT_EQ(filtered(m_root, filterBy("piano"), variants), std::vector<int>{0});
  {
    testing::ChildSignalCounter signals(storage(), m_root);
    // Other text with the same outcome: "-cello" also leaves just "Piano", so no child may signal,
    // even though the view state on the root has changed.
    EXPECT_EQ(filtered(m_root, filterBy("-cello"), variants), std::vector<int>{0});
    EXPECT_EQ(signals.count(), 0);
  }
  testing::ChildSignalCounter signals(storage(), m_root);
  EXPECT_EQ(filtered(m_root, filterBy("cello"), variants), std::vector<int>{1});
  EXPECT_EQ(signals.count(), 2) << "one tag removed, one added";
}

// A long list is read in parts at the same time. Faults: a child lost, repeated or moved at a
// part boundary, counts of one part only, tag changes (and so their signals) out of list order.
TEST_F(ProductListFilterTest, LongListsFilterAsOnePass) {
  long long partner = 0;
  for (const std::size_t count : testing::kLongListLengths) {
    SCOPED_TRACE(::testing::Message() << count << " variants");
    // Each length gets a partner of its own, so the variants of a shorter list don't enter the
    // counts of the next.
    const EntityId root = addPartner(++partner);
    std::vector<EntityId> variants;
    for (std::size_t i = 0; i < count; ++i) {
      variants.push_back(addChild(root, productVariant(static_cast<long long>(i), i % 3 == 0 ? "Piano" : "Cello")));
    }
    // The list order of one pass, as indexes of `variants`.
    fyrne::DenseMap<EntityId, std::size_t> indexOf;
    for (std::size_t i = 0; i < count; ++i) {
      indexOf.emplace(variants[i], i);
    }
    std::vector<std::size_t> listOrder;
    // Reads the order from the storage, since the order of creation need not be the order in which
    // children are visited.
    storage().forEachChild(root, fyrne::typeInfo<model::ProductVariant>().id, {},
                           [&](EntityId entity, const fyrne::ComponentData<>* const*) {
                             listOrder.push_back(indexOf.at(entity));
                           });
    ASSERT_EQ(listOrder.size(), count);
    // The order of the two runs matters. With ten variants, "piano" tags 0, 3, 6 and 9 of an
    // untagged list; "cello" then removes those four tags and adds six.
    for (const bool piano : {true, false}) {
      std::vector<int> expected;
      for (std::size_t i = 0; i < count; ++i) {
        if ((i % 3 == 0) == piano) {
          expected.push_back(static_cast<int>(i));
        }
      }
      // Every variant changes in the second run: it drops or gains the tag.
      std::vector<EntityId> changes;
      for (const std::size_t i : listOrder) {
        if (!piano || i % 3 == 0) {
          changes.push_back(variants[i]);
        }
      }
      // A new counter for each run, so entities() holds the changes of this run alone.
      testing::ChildSignalCounter signals(storage(), root);
      EXPECT_EQ(filtered(root, filterBy(piano ? "piano" : "cello"), variants), expected);
      EXPECT_TRUE(signals.entities() == changes) << "the tag changes in list order";
    }
  }
}

}  // namespace
}  // namespace qeth::app
