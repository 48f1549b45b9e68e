// The asset table: its header follows the available and shown columns, a header click sorts by
// the column (also while the column pop-up is open, which it closes) and a second one turns the
// order and the sort icon, the column button's toggles
// show and hide columns (a hidden one stays hidden for the next product), and a dragged column
// keeps its width in the view state and across a restart.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

using Labels = std::vector<std::string>;
using Ids = std::vector<long long>;

class UiAssetTableTest : public AssetEndToEndTest {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  }

  // Opens the column button's pop-up; the ids of its toggles in order.
  std::vector<std::string> openColumnChoice() {
    driver().click(driver().byId("assetColumnsButton"));
    std::vector<Element> toggles;
    driver().waitUntil("the column toggles", [&] {
      toggles = displayedWithIdPrefix(driver().root(), "assetColumnToggle.");
      return !toggles.empty();
    }, std::chrono::seconds(10));
    driver().frames(2);
    std::vector<std::string> ids;
    for (const Element& toggle : toggles) {
      ids.emplace_back(toggle.id());
    }
    return ids;
  }
  void toggleColumn(const std::string& label) {
    (void)openColumnChoice();
    const Element toggle = driver().byId("assetColumnToggle." + label);
    ASSERT_TRUE(toggle.isValid()) << label;
    EXPECT_TRUE(driver().byText(label, toggle).isValid()) << "the toggle's label";
    driver().click(toggle);
    driver().frames(3);
    driver().pressKey(SDLK_ESCAPE);
    ASSERT_TRUE(driver().waitUntil("the column pop-up closed", [&] {
      return displayedWithIdPrefix(driver().root(), "assetColumnToggle.").empty();
    }, std::chrono::seconds(5)));
  }
  bool waitForHeader(const Labels& expected) {
    Labels shown;
    const bool reached = driver().waitUntil("the header", [&] {
      shown = headerLabels();
      return shown == expected;
    }, std::chrono::seconds(10));
    EXPECT_TRUE(reached) << "header " << ::testing::PrintToString(shown) << ", expected "
                         << ::testing::PrintToString(expected);
    return reached;
  }
  // The label of the header cell that holds the sort icon and whether the icon is turned upside
  // down; none without an icon.
  std::optional<std::pair<std::string, bool>> sortIcon() {
    for (const Element& header : headerCells()) {
      const Element icon = ProgramDriver::byId("assetSortIcon", header);
      if (icon.isValid() && icon.displayed()) {
        return std::make_pair(std::string(header.id().substr(12)), icon.hasStyle("assetSortIconAsc"));
      }
    }
    return std::nullopt;
  }
};

const Labels kAvailable = {"File", "Preview", "Size", "SR", "Bit", "Ch", "Dur"};
const Ids kByName = {AssetScenario::kHalfTone, AssetScenario::kSilent, AssetScenario::kLongTone,
                     AssetScenario::kShortTone, AssetScenario::kNoPreview};
const Ids kBySize = {AssetScenario::kShortTone, AssetScenario::kSilent, AssetScenario::kNoPreview,
                     AssetScenario::kHalfTone, AssetScenario::kLongTone};

// One table of steps and what the table shows after each: its header, its rows from the top
// down, and where the sort icon stands (turned for ascending).
TEST_F(UiAssetTableTest, HeaderSortAndColumnsFollowTheUsersSteps) {
  EXPECT_EQ(openColumnChoice(), (std::vector<std::string>{"assetColumnToggle.File", "assetColumnToggle.Preview",
                                                          "assetColumnToggle.Size", "assetColumnToggle.SR",
                                                          "assetColumnToggle.Bit", "assetColumnToggle.Ch",
                                                          "assetColumnToggle.Dur"}))
      << "one toggle per available column";
  driver().screenshot("column-choice");
  driver().pressKey(SDLK_ESCAPE);

  const auto clickHeader = [&](const std::string& label) {
    return [this, label] {
      const Element header = headerCell(label);
      ASSERT_TRUE(header.isValid()) << label;
      driver().click(header);
    };
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    Labels header;
    Ids rows;
    // The sorted column's label and whether its icon is upside down; not checked when none.
    std::optional<std::pair<std::string, bool>> icon;
  };
  const std::vector<Step> steps = {
      {"opened: Size is hidden by default", [] {}, {"File", "Preview", "SR", "Bit", "Ch", "Dur"}, kByName, std::nullopt},
      {"Size shown", [&] { toggleColumn("Size"); }, kAvailable, kByName, std::nullopt},
      // A click on the header while the column pop-up is open closes the pop-up and sorts.
      {"sorted by Size from the open pop-up",
       [&] {
         ASSERT_FALSE(openColumnChoice().empty());
         clickHeader("Size")();
         ASSERT_TRUE(driver().waitUntil("the column pop-up closed", [&] {
           return displayedWithIdPrefix(driver().root(), "assetColumnToggle.").empty();
         }, std::chrono::seconds(5)));
       },
       kAvailable, kBySize, std::pair{"Size", true}},
      {"Size reversed", clickHeader("Size"), kAvailable, Ids(kBySize.rbegin(), kBySize.rend()), std::pair{"Size", false}},
      {"Dur hidden", [&] { toggleColumn("Dur"); }, {"File", "Preview", "Size", "SR", "Bit", "Ch"},
       Ids(kBySize.rbegin(), kBySize.rend()), std::pair{"Size", false}},
      // The other product's assets have no previews; Dur stays hidden and the order stays.
      {"another product",
       [&] {
         driver().click(driver().byId("backToProducts"));
         ASSERT_TRUE(driver().waitUntil("the grid", [&] { return !driver().byId("assetBrowser").isValid(); }));
         ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kOtherVariantId, 2));
       },
       {"File", "Size", "SR", "Bit", "Ch"}, {9101, 9102}, std::pair{"Size", false}},
      {"by File again", clickHeader("File"), {"File", "Size", "SR", "Bit", "Ch"}, {9102, 9101}, std::pair{"File", false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.act());
    waitForHeader(step.header);
    waitForRows(step.name, step.rows);
    if (step.icon) {
      const std::pair<std::string, bool> wanted(step.icon->first, step.icon->second);
      EXPECT_TRUE(driver().waitUntil("the sort icon", [&] { return sortIcon() == wanted; }, std::chrono::seconds(5)))
          << "icon at " << (sortIcon() ? sortIcon()->first : "none");
    }
    driver().screenshot(step.name);
  }
  // The Size cells show the byte sizes.
  for (const Asset& asset : AssetScenario::otherAssets()) {
    EXPECT_EQ(textsOf(cell(row(asset.id), "Size")), sizeText(asset.size)) << asset.fileName;
  }
}

// A column dragged wider by its right edge writes its width under its field name; after a
// restart the header has that width.
TEST_F(UiAssetTableTest, DraggedWidthIsStoredAndRestored) {
  const Element file = headerCell("File");
  ASSERT_TRUE(file.isValid());
  const fyrne::gfx::Rect<float> before = ProgramDriver::rect(file);
  const float edge = before.xy.x + before.wh.x - 1;
  const float middle = before.xy.y + before.wh.y / 2;
  driver().drag(edge, middle, edge + 60, middle);

  std::optional<float> stored;
  ASSERT_TRUE(driver().waitUntil("the stored width", [&] {
    for (const auto& entry : viewState().columnWidths) {
      if (entry.key.ends_with(".fileName")) {
        stored = entry.value;
      }
    }
    return stored.has_value();
  }, std::chrono::seconds(10))) << viewState().columnWidths.size() << " widths stored";
  EXPECT_NEAR(*stored, before.wh.x + 60, 3.0f);
  EXPECT_EQ(viewState().columnWidths.size(), 1U) << "only the dragged column";
  EXPECT_NEAR(ProgramDriver::rect(headerCell("File")).wh.x, *stored, 1.0f);
  driver().screenshot("dragged");

  driver().stop();
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  float shown = 0;
  EXPECT_TRUE(driver().waitUntil("the restored width", [&] {
    shown = ProgramDriver::rect(headerCell("File")).wh.x;
    return std::abs(shown - *stored) <= 1.0f;
  }, std::chrono::seconds(10))) << "shown " << shown << ", stored " << *stored;
  driver().screenshot("restarted");
}

}  // namespace
}  // namespace qeth::program::testing
