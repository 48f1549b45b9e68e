#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/model/DownloadSettings.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/SettingsViewState.h"
#include "fyrne/gui/Element.h"
#include <fyrne/gui/PropNames.h>
#include "support/ElementGeometry.h"
#include "support/ProductFlowsTest.h"

namespace qeth::program::testing {

// The settings panel of a signed-in user: the cogwheel that opens it, its side bar (entries "0"
// download, "1" account, "2" privacy), the page it shows and the records behind the controls.
class SettingsEndToEndTest : public ProductFlowsTest {
protected:
  static constexpr const char* kDownloadEntry = "0";
  static constexpr const char* kAccountEntry = "1";
  static constexpr const char* kPrivacyEntry = "2";

  // The open panel's height in the window.
  int expandedHeight() { return static_cast<int>(ElementGeometry::openSettingsHeight(driver())); }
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
      return open ? height == expandedHeight() : height == -1;
    });
    EXPECT_TRUE(reached) << ::testing::PrintToString(heights);
    return heights;
  }
  // Opens the panel (when it is closed) and shows the page of the side bar's entry.
  void showSettingsPage(const char* entry) {
    if (panelHeight() != expandedHeight()) {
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
  // Clicks the element of the page, after turning the wheel over the page until it shows whole:
  // a window of the minimum height leaves the panel less than the page's height.
  void clickInPanel(const fyrne::gui::Element& element) {
    const fyrne::gui::Element page = ElementGeometry::scrollBoxAround(element);
    ASSERT_TRUE(page.isValid()) << "not on the page";
    const auto whole = [&] {
      const ElementGeometry::Rect window = ElementGeometry::windowRect(driver());
      const std::optional<ElementGeometry::Rect> shown = ElementGeometry::visibleRect(driver(), element, window);
      return shown && shown->wh.y >= ProgramDriver::rect(element).wh.y - 0.5f;
    };
    ASSERT_TRUE(driver().waitUntil("the element in view on the page", [&] {
      if (whole()) {
        return true;
      }
      // Down while it lies below the page's middle, else up.
      const ElementGeometry::Rect box = ProgramDriver::rect(page);
      driver().scroll(page, ProgramDriver::rect(element).xy.y > box.xy.y + box.wh.y / 2 ? -1.0f : 1.0f);
      driver().frames(3);
      return false;
    }, std::chrono::seconds(10)));
    driver().click(element);
  }
  void clickInPanel(const std::string& id) { clickInPanel(inPanel(id)); }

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
