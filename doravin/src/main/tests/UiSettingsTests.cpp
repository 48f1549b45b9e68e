// The settings panel as a user meets it: the cogwheel opens and closes it with its transition,
// the side bar chooses the page, and the download page's choices are stored, steer the next
// download and come back after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/actions/data/GetSystemDefaultContentPath.h"
#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductInstalledTag.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Path.h"
#include "fyrne/System.h"
#include "support/SettingsEndToEndTest.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;
using app::SettingsCategory;
using fyrne::gui::Element;

class UiSettingsTest : public SettingsEndToEndTest {
protected:
  // The text of the path a path action of the program returns.
  template <typename Action>
  std::string systemPath() {
    const fyrne::Result<fyrne::Any> result = driver().system().actionRunner().run(fyrne::Any(Action{}), driver().dataRoot());
    const fyrne::Path* path = result ? result->tryGet<fyrne::Path>() : nullptr;
    return path != nullptr ? std::string(path->text()) : std::string();
  }
  // The texts a folder chooser shows in its field (the value or the placeholder).
  std::string chooserText(const std::string& id) { return textsOf(inside(inPanel(id), "directoryField")); }
  // Picks `folder` with the chooser's folder dialog.
  void pickFolder(const std::string& id, const fs::path& folder) {
    fs::create_directories(folder);
    driver().answerNextDialog(std::vector<std::string>{folder.string()});
    clickInPanel(inside(inPanel(id), "browseButton"));
  }
  static CatalogScenario::Product productOf(long long variantId) {
    const std::vector<CatalogScenario::Product> products = CatalogScenario::products();
    return *std::find_if(products.begin(), products.end(), [&](const auto& p) { return p.variantId == variantId; });
  }
};

// Heights strictly between closed and open (`open`): the transition shows in between.
bool passesBetween(const std::vector<int>& heights, int open) {
  return std::any_of(heights.begin(), heights.end(), [&](int h) { return h > 0 && h < open; });
}

TEST_F(UiSettingsTest, TheCogwheelOpensAndClosesThePanelAndTheSideBarChoosesThePage) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  EXPECT_EQ(panelHeight(), -1) << "closed at the first start";
  EXPECT_FALSE(selected(driver().byId("settingsButton")));

  const std::vector<int> opening = toggleSettings(true);
  EXPECT_TRUE(passesBetween(opening, expandedHeight())) << ::testing::PrintToString(opening);
  EXPECT_TRUE(mainViewState()->showSettings);
  EXPECT_TRUE(selected(driver().byId("settingsButton"))) << "the toggle shows the open panel";
  EXPECT_EQ(ProgramDriver::text(inPanel("settingsTitle")), "Download Settings");
  EXPECT_EQ(selectedEntries("settingsCategory"), std::vector<std::string>{kDownloadEntry});
  for (const char* label : {"Download", "Account", "Privacy"}) {
    EXPECT_TRUE(driver().byText(label, driver().byId("settingsCategory")).isValid()) << label;
  }
  driver().screenshot("settings-open");

  struct Case {
    const char* entry;
    SettingsCategory category;
    const char* title;
    const char* page;
  };
  const std::vector<Case> cases = {
      {kAccountEntry, SettingsCategory::kAccount, "Account", "settingsAccountPage"},
      {kPrivacyEntry, SettingsCategory::kPrivacy, "Privacy", "settingsPrivacyPage"},
      {kDownloadEntry, SettingsCategory::kDownload, "Download Settings", "settingsDownloadPage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NO_FATAL_FAILURE(showSettingsPage(c.entry));
    ASSERT_TRUE(waitForIdText("settingsTitle", c.title));
    EXPECT_EQ(settingsViewState()->category, c.category);
    for (const Case& other : cases) {
      EXPECT_EQ(inPanel(other.page).isValid(), &other == &c) << other.page;
    }
    driver().screenshot(std::string("page-") + c.page);
  }

  const std::vector<int> closing = toggleSettings(false);
  EXPECT_TRUE(passesBetween(closing, expandedHeight())) << ::testing::PrintToString(closing);
  EXPECT_FALSE(mainViewState()->showSettings);
  EXPECT_FALSE(selected(driver().byId("settingsButton")));
  driver().screenshot("settings-closed");
}

TEST_F(UiSettingsTest, TheDownloadChoicesAreStoredSteerTheNextDownloadAndOutlastARestart) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  // No folders of the user's own: the choosers show the system's defaults.
  changeSettings([](app::model::DownloadSettings& settings) {
    settings.defaultContentPath = fyrne::Path();
    settings.defaultTempPath = fyrne::Path();
  });
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kDownloadEntry));
  const std::string systemContent = systemPath<app::actions::GetSystemDefaultContentPath>();
  ASSERT_FALSE(systemContent.empty());
  EXPECT_EQ(chooserText("defaultContentPath"), systemContent);
  EXPECT_EQ(chooserText("tempPath"), systemPath<app::actions::GetSystemDefaultTempPath>());
  EXPECT_EQ(ProgramDriver::text(inPanel("productFoldersExample")), systemContent + "/[PRODUCT NAME]");
  EXPECT_FALSE(checked(inPanel("alwaysCustomizeLocation")));
  for (const char* label : {"Default Content Location", "Temporary files", "Product Folders", "Always customize Location"}) {
    EXPECT_TRUE(driver().byText(label, driver().byId("settingsPanel")).isValid()) << label;
  }
  driver().screenshot("download-page-defaults");

  // Folders picked with the folder dialog are stored; the example follows the content folder.
  EXPECT_EQ(ProgramDriver::text(inPanel("tempPathProblem")), "") << "the default folder serves";
  const fs::path content = m_folders.root() / "chosen content";
  const fs::path temp = m_folders.root() / "chosen temp";
  // A temporary folder in which others can rename entries: the page says why it cannot serve.
  // Other users reach the test's folders, as they reach a home folder of mode 0755.
  fs::permissions(m_folders.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const fs::path open = m_folders.root() / "open temp";
  fs::create_directories(open);
  fs::permissions(open, fs::perms::all);
  pickFolder("tempPath", open);
  ASSERT_TRUE(waitForIdText("tempPathProblem",
                            "Others can rename files in " + open.string() + ": pick a folder only you can change"));
  driver().screenshot("download-page-refused-temp");
  // A sticky folder others can write serves through a private folder, which the page's check
  // does not make: only a download does.
  const fs::path sticky = m_folders.root() / "sticky temp";
  fs::create_directories(sticky);
  fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
  pickFolder("tempPath", sticky);
  ASSERT_TRUE(driver().waitUntil("the reason gone", [&] { return ProgramDriver::text(inPanel("tempPathProblem")).empty(); }));
  driver().frames(2);
  EXPECT_TRUE(fs::is_empty(sticky)) << "showing the page made something in the folder";
  driver().screenshot("download-page-sticky-temp");
  pickFolder("defaultContentPath", content);
  pickFolder("tempPath", temp);
  ASSERT_TRUE(driver().waitUntil("the picked folders stored", [&] {
    const app::model::DownloadSettings settings = downloadSettings();
    return settings.defaultContentPath.text() == content.string() && settings.defaultTempPath.text() == temp.string();
  }));
  EXPECT_EQ(driver().dialogsShown(), 4);
  ASSERT_TRUE(driver().waitUntil("the reason gone", [&] { return ProgramDriver::text(inPanel("tempPathProblem")).empty(); }));
  EXPECT_EQ(chooserText("defaultContentPath"), content.string());
  EXPECT_EQ(chooserText("tempPath"), temp.string());
  ASSERT_TRUE(waitForIdText("productFoldersExample", content.string() + "/[PRODUCT NAME]"));

  // The folder naming: the combo box's list, the stored choice and the example.
  clickInPanel("productFolders");
  ASSERT_TRUE(waitForElement("comboBoxList"));
  driver().click(part("comboBoxList", "kBrandProduct"));
  ASSERT_TRUE(waitForIdText("productFoldersExample", content.string() + "/[BRAND NAME]/[PRODUCT NAME]"));
  EXPECT_EQ(downloadSettings().defaultFolderStructure, app::ProductFolderStructure::kBrandProduct);
  EXPECT_EQ(textsOf(inPanel("productFolders")), "Create folder for brand and product");
  driver().screenshot("download-page-chosen");

  // "Always customize Location" on: the next download asks first.
  clickInPanel("alwaysCustomizeLocation");
  ASSERT_TRUE(driver().waitUntil("the question stored", [&] { return downloadSettings().alwaysAskForLocation; }));
  EXPECT_TRUE(checked(inPanel("alwaysCustomizeLocation")));
  (void)toggleSettings(false);
  constexpr long long kVariant = 501;
  request(kVariant, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  driver().screenshot("asked-for-the-location");
  driver().click(driver().byText("Cancel", driver().byId("downloadDialog")));
  ASSERT_TRUE(waitForGone("downloadDialog"));

  // Off again: the download starts without the dialog and installs below the chosen folder in
  // the brand's folder.
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kDownloadEntry));
  clickInPanel("alwaysCustomizeLocation");
  ASSERT_TRUE(driver().waitUntil("the question off", [&] { return !downloadSettings().alwaysAskForLocation; }));
  // Closed again, so that the card's button is reached in the list, as above; opened again
  // (on the download page) before the restart.
  (void)toggleSettings(false);
  request(kVariant, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the product installed without the dialog", [&] {
    EXPECT_FALSE(driver().byId("downloadDialog").isValid());
    return has<app::model::ProductInstalledTag>(product(kVariant));
  }, std::chrono::seconds(60)));
  const fs::path installed = installPathOf(product(kVariant));
  EXPECT_EQ(installed.parent_path().parent_path(), content) << installed;
  EXPECT_EQ(installed.parent_path().filename(), productOf(kVariant).brand) << installed;
  EXPECT_EQ(treeOf(installed), packageFiles());
  driver().screenshot("installed-below-the-chosen-folder");
  (void)toggleSettings(true);

  // After a restart every choice is as the user left it, the panel open on the download page at
  // once, without the transition.
  const app::model::DownloadSettings left = downloadSettings();
  driver().stop();
  ASSERT_TRUE(driver().start());
  std::vector<int> heights;
  ASSERT_TRUE(driver().waitUntil("the main view with the panel", [&] {
    const int height = panelHeight();
    if (height != -1 && (heights.empty() || heights.back() != height)) {
      heights.push_back(height);
    }
    return driver().byId("mainView").isValid() && height == expandedHeight();
  }));
  EXPECT_FALSE(passesBetween(heights, expandedHeight())) << "open at once: " << ::testing::PrintToString(heights);
  ASSERT_TRUE(waitForSyncedMainView());
  const app::model::DownloadSettings restored = downloadSettings();
  EXPECT_EQ(restored.defaultContentPath.text(), left.defaultContentPath.text());
  EXPECT_EQ(restored.defaultTempPath.text(), left.defaultTempPath.text());
  EXPECT_EQ(restored.defaultFolderStructure, app::ProductFolderStructure::kBrandProduct);
  EXPECT_FALSE(restored.alwaysAskForLocation);
  EXPECT_EQ(settingsViewState()->category, SettingsCategory::kDownload);
  EXPECT_EQ(chooserText("defaultContentPath"), content.string());
  EXPECT_EQ(chooserText("tempPath"), temp.string());
  EXPECT_EQ(textsOf(inPanel("productFolders")), "Create folder for brand and product");
  EXPECT_EQ(ProgramDriver::text(inPanel("productFoldersExample")), content.string() + "/[BRAND NAME]/[PRODUCT NAME]");
  EXPECT_FALSE(checked(inPanel("alwaysCustomizeLocation")));
  driver().screenshot("restarted-as-left");
}

}  // namespace
}  // namespace qeth::program::testing
