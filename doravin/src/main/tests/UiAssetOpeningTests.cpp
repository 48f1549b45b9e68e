// Opening the asset browser with a product's "Browse assets": the overlay while the list loads
// (with a turning spinner) or when it cannot be loaded, the table once it is there, the way back
// to the products, and a request without a version that opens nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/MainViewState.h"
#include "fyrne/gui/Angle.h"
#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::detail::kProp;

class UiAssetOpeningTest : public AssetEndToEndTest {
protected:
  // The angle of the turning element inside the overlay (the spinner), in radians; none while no
  // displayed element there is turned.
  std::optional<float> spinnerAngle() {
    std::optional<float> angle;
    ProgramDriver::visitDisplayed(driver().byId("assetOverlay"), [&](const Element& element) {
      const auto* turned = element.getProp(kProp<"rotateZ">).tryGet<fyrne::gui::Angle>();
      if (!angle && turned != nullptr) {
        angle = turned->toRad().value;
      }
    });
    return angle;
  }

  app::model::SubView currentView() {
    const auto state = driver().component<app::model::MainViewState>(driver().dataRoot());
    return state ? state->currentView : app::model::SubView::kProducts;
  }
  std::size_t assetRequests() { return servers().api().requestsTo("/client/api/v4/assets").size(); }

  void search(const std::string& text) {
    driver().click(driver().byId("assetSearch"));
    driver().frames(2);
    driver().typeText(text);
  }
};

std::vector<long long> installedIds() {
  std::vector<long long> ids;
  for (const AssetScenario::Asset& asset : AssetScenario::installedAssets()) {
    ids.push_back(asset.id);
  }
  return ids;
}

// While the cloud holds the list the overlay says so over a turning spinner; then the table
// shows the product's assets by file name. "Back to products" shows the grid; opening the
// browser anew starts with an empty search and every asset.
TEST_F(UiAssetOpeningTest, OverlayWhileLoadingThenTheTableAndBackToProducts) {
  assets().holdAssets = true;
  ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  ASSERT_NO_FATAL_FAILURE(openBrowser(AssetScenario::kInstalledVariantId));
  ASSERT_TRUE(waitForIdText("assetOverlayText", "Loading product assets"));
  EXPECT_TRUE(rowIds().empty());
  const std::string title = ProgramDriver::text(driver().byId("assetBrowserTitle"));
  EXPECT_NE(title.find("Synth Bass"), std::string::npos) << title;
  EXPECT_NE(title.find("1.1.0"), std::string::npos) << title;
  // The spinner turns from frame to frame.
  std::set<float> angles;
  EXPECT_TRUE(driver().waitUntil("the spinner turning", [&] {
    if (const std::optional<float> angle = spinnerAngle()) {
      angles.insert(*angle);
    }
    return angles.size() >= 4;
  }, std::chrono::seconds(10))) << angles.size() << " angles";
  driver().screenshot("loading");

  servers().api().release(AssetScenario::kAssetsHold);
  ASSERT_TRUE(waitForRows("the assets by file name", installedIds()));
  EXPECT_FALSE(driver().byId("assetOverlay").isValid()) << "the overlay stays";
  for (const AssetScenario::Asset& asset : AssetScenario::installedAssets()) {
    EXPECT_EQ(textsOf(cell(row(asset.id), "File")), asset.fileName);
  }
  driver().screenshot("table");

  search("Alpha");
  ASSERT_TRUE(waitForRows("the search's one row", {AssetScenario::kHalfTone}));
  driver().click(driver().byId("backToProducts"));
  ASSERT_TRUE(driver().waitUntil("the product grid", [&] {
    return grid().isValid() && !driver().byId("assetBrowser").isValid();
  }));
  EXPECT_EQ(currentView(), app::model::SubView::kProducts);
  driver().screenshot("back-to-products");

  ASSERT_NO_FATAL_FAILURE(openBrowser(AssetScenario::kInstalledVariantId));
  ASSERT_TRUE(waitForRows("every asset again", installedIds()));
  EXPECT_EQ(viewState().textFilter, "");
  EXPECT_EQ(ProgramDriver::prop<std::string>(driver().byId("assetSearch"), kProp<"value">).value_or("?"), "");
  driver().screenshot("opened-again");
}

// With the cloud gone the overlay shows the network failure, without the spinner.
TEST_F(UiAssetOpeningTest, UnreachableCloudShowsTheFailure) {
  ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  servers().cloudAddress().stop();
  ASSERT_NO_FATAL_FAILURE(openBrowser(AssetScenario::kInstalledVariantId));
  ASSERT_TRUE(waitForIdText("assetOverlayText",
                            "Failed to load product assets - please check your internet connection"));
  driver().frames(5);
  EXPECT_FALSE(spinnerAngle()) << "a spinner shows";
  EXPECT_TRUE(rowIds().empty());
  driver().screenshot("failed");
}

// A request without a version (0) only logs the warning: the view, the search and the list stay.
TEST_F(UiAssetOpeningTest, RequestWithoutAVersionOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  search("Bravo");
  ASSERT_TRUE(waitForRows("the search's one row", {AssetScenario::kSilent}));
  driver().click(driver().byId("backToProducts"));
  ASSERT_TRUE(driver().waitUntil("the product grid", [&] { return currentView() == app::model::SubView::kProducts; }));
  const std::size_t requestsBefore = assetRequests();

  ASSERT_NO_FATAL_FAILURE(showCard(AssetScenario::kInstalledVariantId));
  app::gui::DoravinEvents::OpenAssetBrowserEvent event;
  event.versionId = 0;
  (void)driver().byId(cardId(AssetScenario::kInstalledVariantId)).dispatchEvent(std::move(event));
  EXPECT_TRUE(driver().waitUntil("the warning", [&] {
    for (const std::string& line : driver().logLines()) {
      if (line.find("Won't open Asset Browser for product, version id is 0") != std::string::npos) {
        return true;
      }
    }
    return false;
  }, std::chrono::seconds(10))) << driver().lastLogLines();
  driver().frames(10);
  EXPECT_EQ(currentView(), app::model::SubView::kProducts);
  EXPECT_FALSE(driver().byId("assetBrowser").isValid());
  EXPECT_EQ(viewState().textFilter, "Bravo");
  EXPECT_EQ(assetRequests(), requestsBefore);
  driver().screenshot("not-opened");
}

}  // namespace
}  // namespace qeth::program::testing
