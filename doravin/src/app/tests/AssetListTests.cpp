// Filtering and sorting the asset list: the tags and positions the asset table shows.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/catalog/DoFilterProductAssets.h"
#include "app/actions/catalog/DoSortProductAssets.h"
#include "app/model/AssetIncludedByFiltersTag.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/ProductAudioAsset.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "support/AudioTypesFixture.h"
#include "support/ListActionTest.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using fyrne::audio::AudioFileDetails;
using fyrne::audio::AudioFileMetaData;
using model::AssetIncludedByFiltersTag;

// Exercises the filter and sort actions against a real storage with a root entity whose children
// are assets. A test adds the assets, writes the text filter and sort column into the view state
// on the root, then runs one action there. The outcome is read back from the children as tags or
// positions, and turned into indexes into the test's own asset vector so that expectations stay
// short. The view state has to be written before the action runs, and the filter's counters are
// read after it.
model::ProductAudioAsset asset(long long id, std::string fileName) {
  model::ProductAudioAsset a;
  a.assetId = id;
  a.fileId = id;
  a.fileName = std::move(fileName);
  return a;
}

// Passing {} for the description leaves it absent while still setting a category, as in
// metaData("n", {}, "x").
AudioFileMetaData metaData(std::string name, std::optional<std::string> description = {},
                           std::optional<std::string> category = {}) {
  AudioFileMetaData meta;
  meta.name = std::move(name);
  meta.description = std::move(description);
  meta.category = std::move(category);
  return meta;
}

AudioFileDetails lasting(double seconds) {
  AudioFileDetails details;
  details.durationSeconds = seconds;
  return details;
}

class AssetListTest : public testing::ListActionTest {
protected:
  void SetUp() override {
    // GoogleTest calls only the override, so the base setup has to be invoked here, before db() is
    // used.
    ListActionTest::SetUp();
    fyrne::audio::testing::bindAudioTypes(db());
  }

  // Ids count up from 1 within a test. Tests that write literal ids with asset() don't mix them
  // with this helper, which would hand out the same numbers again.
  EntityId addAsset(std::string fileName) { return addChild(m_root, asset(++m_lastId, std::move(fileName))); }

  // Writes a whole new state, so arguments left out reset the sort to an empty column in ascending
  // order. The ASSERT leaves only this helper on failure; the calling test goes on.
  void setViewState(std::string textFilter, std::string sortBy = {}, ListSortOrder order = ListSortOrder::kAsc) {
    model::AssetListViewState state;
    state.textFilter = std::move(textFilter);
    state.sortBy = std::move(sortBy);
    state.sortOrder = order;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, state).hasValue());
  }

  // Runs the filter; the indexes of the tagged assets.
  std::vector<int> filtered(const std::vector<EntityId>& assets) {
    const auto ran = run<actions::DoFilterProductAssets>(m_root);
    // A fatal ASSERT needs a void function, so a failed run is recorded here and the tags are
    // collected anyway.
    EXPECT_TRUE(ran) << internalErrorText(ran);
    std::vector<int> tagged;
    for (std::size_t i = 0; i < assets.size(); ++i) {
      // The result holds indexes into the vector passed in, in ascending order, whatever order the
      // action tagged the entities in.
      if (has<AssetIncludedByFiltersTag>(assets[i])) {
        tagged.push_back(static_cast<int>(i));
      }
    }
    return tagged;
  }

  model::AssetListFilterState filterState() {
    const auto state = storage().get<model::AssetListFilterState>(m_root);
    EXPECT_TRUE(state);
    // A missing state has already failed the test above; the default value only avoids
    // dereferencing an empty result.
    return state ? *state->value() : model::AssetListFilterState{};
  }

  // Runs the sort; the asset indexes in the order of their positions.
  std::vector<int> sorted(const std::vector<EntityId>& assets) {
    const auto ran = run<actions::DoSortProductAssets>(m_root);
    EXPECT_TRUE(ran) << internalErrorText(ran);
    // Inverts the positions: positions {4, 0, 2, 1, 3} become the order {1, 3, 2, 4, 0}. A place
    // no asset claims stays -1, so a missing, duplicate or out-of-range position shows up as a
    // mismatch.
    std::vector<int> order(assets.size(), -1);
    const std::vector<int> indexes = positions(assets);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      if (indexes[i] >= 0 && indexes[i] < static_cast<int>(assets.size())) {
        order[static_cast<std::size_t>(indexes[i])] = static_cast<int>(i);
      }
    }
    return order;
  }

  long long m_lastId = 0;
};

TEST_F(AssetListTest, FilterSearchesFileNameAndMetaData) {
  const std::vector<EntityId> assets = {
      addChild(m_root, asset(1, "Kick_01.wav"), metaData("Deep Bass Hit", "Punchy")),
      addChild(m_root, asset(2, "Snare_02.wav"), metaData("Bright Snare")),
      addChild(m_root, asset(3, "deep_bass.wav")),
      addChild(m_root, asset(4, "Pad.wav"), metaData("Warm Pad", "Deep bass pad")),
  };
  struct Case {
    const char* text;
    std::vector<int> tagged;
  };
  // A leading minus excludes and case is ignored, so "-KICK" drops only Kick_01.wav. The quoted
  // phrase needs its space: it finds the name of asset 0 and the description of asset 3, but not
  // deep_bass.wav. In "warm -pad.wav" the only asset with "warm" is excluded by its file name. The
  // last text holds a broken UTF-8 sequence and filters nothing out.
  const Case cases[] = {
      {"", {0, 1, 2, 3}},
      {"-KICK", {1, 2, 3}},
      {"\"deep bass\"", {0, 3}},
      {"sna", {1}},     // the start of a word
      {"punchy", {0}},  // the description
      {"{}", {1}},      // metadata without a description
      {"deep_", {2}},   // an asset without metadata by its file name
      {"warm -pad.wav", {}},
      {"\xc3 kick", {0, 1, 2, 3}},
  };
  // The cases share the same assets, so each run also has to take away tags left by the one
  // before: after the empty text tags all four, "-KICK" must untag asset 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setViewState(c.text);
    EXPECT_EQ(filtered(assets), c.tagged);
    EXPECT_EQ(filterState().totalItemCount, 4);
    EXPECT_EQ(filterState().filteredItemCount, static_cast<int>(c.tagged.size()));
    EXPECT_FALSE(filterState().isTruncated);
  }
}

TEST_F(AssetListTest, FilterTagsAtMostTheFirstThousand) {
  std::vector<EntityId> assets;
  // The list grows from case to case: 999 assets, then one more, then 500 more.
  for (const int total : {999, 1000, 1500}) {
    SCOPED_TRACE(total);
    while (assets.size() < static_cast<std::size_t>(total)) {
      assets.push_back(addAsset("Take " + std::to_string(assets.size()) + ".wav"));
    }
    const std::vector<EntityId> inViewOrder = testing::childrenOf<model::ProductAudioAsset>(storage(), m_root);
    // Each text lets all the "Take" files through, so the limit alone decides how many are tagged.
    for (const char* text : {"", "take", "\xff take"}) {
      SCOPED_TRACE(text);
      setViewState(text);
      const std::vector<int> tagged = filtered(inViewOrder);
      const int shown = std::min(total, 1000);
      // Stops the test on a wrong size, since back() on an empty vector is undefined. With
      // ascending indexes, this size and a last index of shown - 1 together prove that exactly the
      // first ones are tagged.
      ASSERT_EQ(tagged.size(), static_cast<std::size_t>(shown));
      EXPECT_EQ(tagged.back(), shown - 1) << "the first ones in view order";
      EXPECT_EQ(filterState().totalItemCount, total);
      EXPECT_EQ(filterState().filteredItemCount, shown);
      // Reaching the limit already counts as truncated: with exactly 1000 assets all are tagged,
      // yet the flag is set.
      EXPECT_EQ(filterState().isTruncated, total >= 1000);
    }
  }
}

TEST_F(AssetListTest, SortOrdersByColumnWithValuelessAssetsFirst) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<EntityId> assets = {
      addChild(m_root, asset(1, "a"), lasting(2), metaData("n", {}, "x")),
      addChild(m_root, asset(2, "b"), metaData("n")),
      addChild(m_root, asset(3, "c"), lasting(1), metaData("n", {}, "w")),
      addChild(m_root, asset(4, "d"), lasting(kNaN)),
      addChild(m_root, asset(5, "e"), lasting(1)),
  };
  const std::string duration = "audio.model.AudioFileDetails.durationSeconds";
  const std::string category = "audio.model.AudioFileMetaData.category";
  // An unknown column falls back to file name order, as the noSuchField cases show, so a renamed
  // field would otherwise appear only as a puzzling wrong order.
  ASSERT_TRUE(fyrne::TypeDb::instance().findField(duration).isValid());
  ASSERT_TRUE(fyrne::TypeDb::instance().findField(category).isValid());
  struct Case {
    std::string sortBy;
    ListSortOrder order;
    std::vector<int> expected;
  };
  // Descending is the exact reverse of ascending, ties and valueless assets included. By duration,
  // b (no details) and d (NaN) come first, then c and e with 1 second each, then a with 2. An
  // order value outside the enum, here 5, sorts like descending.
  const Case cases[] = {
      {"", ListSortOrder::kAsc, {0, 1, 2, 3, 4}},
      {"", ListSortOrder::kDesc, {4, 3, 2, 1, 0}},
      {"audio.model.AudioFileDetails.noSuchField", ListSortOrder::kAsc, {0, 1, 2, 3, 4}},
      {"audio.model.AudioFileDetails.noSuchField", static_cast<ListSortOrder>(5), {4, 3, 2, 1, 0}},
      // No component and NaN have no value; equal values go by file name.
      {duration, ListSortOrder::kAsc, {1, 3, 2, 4, 0}},
      {duration, ListSortOrder::kDesc, {0, 4, 2, 3, 1}},
      // An absent optional has no value.
      {category, ListSortOrder::kAsc, {1, 3, 4, 2, 0}},
      {category, ListSortOrder::kDesc, {0, 2, 4, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sortBy + " " + std::to_string(static_cast<int>(c.order)));
    setViewState("", c.sortBy, c.order);
    EXPECT_EQ(sorted(assets), c.expected);
  }
}

TEST_F(AssetListTest, UnchangedSortWritesNoPosition) {
  const std::vector<EntityId> assets = {addAsset("b"), addAsset("a"), addAsset("c")};
  setViewState("", "", ListSortOrder::kAsc);
  EXPECT_EQ(sorted(assets), (std::vector<int>{1, 0, 2}));
  // Counting starts after the first sort, whose position writes are expected; the second sort
  // finds the same order and must cause no signal.
  testing::ChildSignalCounter signals(storage(), m_root);
  EXPECT_EQ(sorted(assets), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(signals.count(), 0);
}

TEST_F(AssetListTest, ActionsRefuseAnEntityWithoutAppData) {
  // A bare entity, unlike the root, carries no application data; its child is a proper asset, so
  // only the parent can cause the refusal.
  const EntityId other = storage().create();
  const EntityId child = addChild(other, asset(1, "a"));
  EXPECT_EQ(internalErrorText(run<actions::DoFilterProductAssets>(other)), "Application data not found");
  EXPECT_EQ(internalErrorText(run<actions::DoSortProductAssets>(other)), "Application data not found");
  // The refusal has to come before anything is written to the children.
  EXPECT_FALSE(has<AssetIncludedByFiltersTag>(child));
  EXPECT_FALSE(has<common::model::SortPosition>(child));
}

}  // namespace
}  // namespace qeth::app
