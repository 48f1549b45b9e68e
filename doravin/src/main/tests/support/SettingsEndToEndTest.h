#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/model/DownloadSettings.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/SettingsViewState.h"
#include "fyrne/gui/Element.h"
#include <fyrne/gui/PropNames.h>
#include "support/ProductFlowsTest.h"

namespace qeth::program::testing {

// The settings panel of a signed-in user: the cogwheel that opens it, its side bar (entries "0"
// download, "1" account, "2" privacy), the page it shows and the records behind the controls.
class SettingsEndToEndTest : public ProductFlowsTest {
protected:
  static constexpr int kExpandedHeight = 272;
  static constexpr const char* kDownloadEntry = "0";
  static constexpr const char* kAccountEntry = "1";
  static constexpr const char* kPrivacyEntry = "2";

  // The panel's height as laid out; -1 while it does not show.
  int panelHeight() {
    const fyrne::gui::Element panel = driver().byId("settingsPanel");
    return panel.isValid() ? static_cast<int>(ProgramDriver::rect(panel).wh.y) : -1;
  }

  // Clicks the cogwheel and waits until the panel has the height of `open` (gone when closed);
  // the heights shown on the way, in order, without repeats.
  std::vector<int> toggleSettings(bool open) {
    std::vector<int> heights;
    driver().click(driver().byId("settingsButton"));
    const bool reached = driver().waitUntil(open ? "the settings panel open" : "the settings panel closed", [&] {
      const int height = panelHeight();
      if (heights.empty() || heights.back() != height) {
        heights.push_back(height);
      }
      return open ? height == kExpandedHeight : height == -1;
    });
    EXPECT_TRUE(reached) << ::testing::PrintToString(heights);
    return heights;
  }
  // Opens the panel (when it is closed) and shows the page of the side bar's entry.
  void showSettingsPage(const char* entry) {
    if (panelHeight() != kExpandedHeight) {
      (void)toggleSettings(true);
    }
    ASSERT_TRUE(clickEntry("settingsCategory", entry));
    ASSERT_TRUE(driver().waitUntil(std::string("the settings page of entry ") + entry, [&] {
      return selectedEntries("settingsCategory") == std::vector<std::string>{entry};
    }));
    driver().frames(2);
  }

  // The displayed element of the id inside the settings panel.
  fyrne::gui::Element inPanel(const std::string& id) { return inside(driver().byId("settingsPanel"), id); }

  static bool selected(const fyrne::gui::Element& element) {
    using fyrne::gui::detail::kProp;
    return ProgramDriver::prop<bool>(element, kProp<"selected">).value_or(false);
  }
  // A check box's "value"; false when it has none.
  static bool checked(const fyrne::gui::Element& element) {
    using fyrne::gui::detail::kProp;
    return ProgramDriver::prop<bool>(element, kProp<"value">).value_or(false);
  }

  app::model::DownloadSettings downloadSettings() {
    return driver().component<app::model::DownloadSettings>(driver().dataRoot()).value_or(app::model::DownloadSettings{});
  }
  std::optional<app::model::PrivacySettings> privacySettings() {
    return driver().component<app::model::PrivacySettings>(driver().dataRoot());
  }
  std::optional<app::model::MainViewState> mainViewState() {
    return driver().component<app::model::MainViewState>(driver().dataRoot());
  }
  std::optional<app::model::SettingsViewState> settingsViewState() {
    return driver().component<app::model::SettingsViewState>(driver().dataRoot());
  }
};

}  // namespace qeth::program::testing
