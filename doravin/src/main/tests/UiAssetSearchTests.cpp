// The asset browser's search field: the text narrows the rows, and the indicator counts the
// matches, with "+" once the list's limit of 1000 is reached.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <string>
#include <vector>

#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

class UiAssetSearchTest : public AssetEndToEndTest {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  }

  // Replaces the search field's text as the user does: erases the old text, types the new one.
  void search(const std::string& text) {
    const std::string before = viewState().textFilter;
    driver().click(driver().byId("assetSearch"));
    driver().frames(2);
    for (std::size_t i = 0; i < before.size(); ++i) {
      driver().pressKey(SDLK_BACKSPACE);
    }
    if (!text.empty()) {
      driver().typeText(text);
    }
  }
};

// Each search text and the rows and the indicator it leaves.
TEST_F(UiAssetSearchTest, TypingNarrowsTheRowsAndTheIndicatorCountsThem) {
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  struct Case {
    const char* text;
    std::vector<long long> rows;
    const char* indicator;
  };
  const std::vector<Case> cases = {
      {"", {9001, 9002, 9003, 9004, 9005}, "5 results"},
      {"CHAR", {AssetScenario::kLongTone}, "1 result"},  // any letter case, inside a name
      {"-o", {AssetScenario::kHalfTone, AssetScenario::kShortTone}, "2 results"},  // without an "o"
      {"wav pad", {AssetScenario::kHalfTone}, "1 result"},  // every term
      {"zulu", {}, "0 results"},
      {"", {9001, 9002, 9003, 9004, 9005}, "5 results"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("search \"") + c.text + "\"");
    search(c.text);
    waitForRows("the matching rows", c.rows);
    waitForIdText("assetResultCount", c.indicator);
    driver().screenshot(std::string("search-") + (*c.text != 0 ? c.text : "none"));
  }
}

// Of 1,500 assets the filter keeps 1000: the indicator reads "1000+ results"; a search that
// finds one reads "1 result".
TEST_F(UiAssetSearchTest, ALargeListReadsAThousandPlus) {
  ASSERT_NO_FATAL_FAILURE(openBrowser(AssetScenario::kLargeVariantId));
  ASSERT_TRUE(waitForIdText("assetResultCount", "1000+ results"));
  EXPECT_FALSE(rowIds().empty());
  driver().screenshot("thousand-plus");
  search("Take 1499");
  ASSERT_TRUE(waitForRows("the one match", {20000 + 1499}));
  EXPECT_TRUE(waitForIdText("assetResultCount", "1 result"));
}

}  // namespace
}  // namespace qeth::program::testing
