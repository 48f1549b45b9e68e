// The settings panel as a user meets it: the cogwheel opens and closes it with its transition,
// the side bar chooses the page, the download page's choices are stored, steer the next download
// and come back after a restart, and folders typed into its fields stay as typed.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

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
#include "support/ElementGeometry.h"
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

// Folders typed key by key into both choosers: the field shows each key as typed, a "/" at the
// end and a Backspace over a "/" included, while the setting takes the path's folded form; leaving
// the field (Tab) or Return shows that form. A typed content folder that does not exist is said
// under its field, and one that does is not.
TEST_F(UiSettingsTest, TypedFoldersShowWhatWasTypedAndStoreTheFoldedPath) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kDownloadEntry));
  const std::string root = m_folders.root().string();
  fs::create_directories(m_folders.root() / "a" / "b");
  constexpr char kBackspace = '\b';
  struct Case {
    const char* chooser;
    std::string pasted;  // put in at once, as a paste does, before the keys
    std::string keys;    // typed one at a time; kBackspace presses Backspace
    std::string stored;
    SDL_Keycode leave;  // the key that ends the edit
    const char* problemId;  // the line under the field, when the case looks at it
    std::string problem;    // its text; empty: it does not show
  };
  const std::vector<Case> cases = {
      {"defaultContentPath", "", "/tmp/a/b/", "/tmp/a/b", SDLK_TAB, nullptr, ""},
      {"defaultContentPath", root, std::string("/a/b/") + kBackspace + "c", root + "/a/bc", SDLK_RETURN,
       "contentPathProblem", "There is no folder " + root + "/a/bc"},
      {"defaultContentPath", root, "/a/b/", root + "/a/b", SDLK_TAB, "contentPathProblem", ""},
      {"tempPath", "", "/tmp/a/b/", "/tmp/a/b", SDLK_RETURN, nullptr, ""},
      {"tempPath", root, std::string("/a/b/") + kBackspace + "c", root + "/a/bc", SDLK_TAB, nullptr, ""},
  };
  const auto fieldOf = [&](const char* chooser) { return inside(inside(inPanel(chooser), "directoryField"), "field"); };
  const auto stored = [&](const char* chooser) {
    const app::model::DownloadSettings settings = downloadSettings();
    return std::string((std::string(chooser) == "tempPath" ? settings.defaultTempPath : settings.defaultContentPath).text());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chooser) + " \"" + c.pasted + c.keys + "\"");
    // Into the field, its text selected and erased.
    ASSERT_NO_FATAL_FAILURE(clickInPanel(inside(inPanel(c.chooser), "directoryField")));
    ASSERT_TRUE(driver().waitUntil("the field focused", [&] { return driver().focused() == fieldOf(c.chooser); }));
    driver().pressKey(SDLK_A, SDL_KMOD_CTRL);
    driver().pressKey(SDLK_BACKSPACE);
    ASSERT_TRUE(driver().waitUntil("the field empty", [&] { return ProgramDriver::text(fieldOf(c.chooser)).empty(); }));
    std::string typed;
    const auto enter = [&](const std::string& text) {
      if (text == std::string(1, kBackspace)) {
        driver().pressKey(SDLK_BACKSPACE);
        typed.pop_back();
      } else {
        driver().typeText(text);
        typed += text;
      }
      // What comes in lands at the end of what was typed before: the caret stayed there.
      ASSERT_TRUE(driver().waitUntil("the field as typed", [&] { return ProgramDriver::text(fieldOf(c.chooser)) == typed; },
                                     std::chrono::seconds(5)))
          << "shown: \"" << ProgramDriver::text(fieldOf(c.chooser)) << "\"";
    };
    if (!c.pasted.empty()) {
      ASSERT_NO_FATAL_FAILURE(enter(c.pasted));
    }
    for (const char key : c.keys) {
      ASSERT_NO_FATAL_FAILURE(enter(std::string(1, key)));
    }
    ASSERT_TRUE(driver().waitUntil("the folded path stored", [&] { return stored(c.chooser) == c.stored; }))
        << stored(c.chooser);
    EXPECT_EQ(ProgramDriver::text(fieldOf(c.chooser)), typed) << "the field as typed";
    if (c.problemId != nullptr && c.problem.empty()) {
      EXPECT_TRUE(driver().waitUntil("no problem said", [&] { return !inPanel(c.problemId).isValid(); }))
          << ProgramDriver::text(inPanel(c.problemId));
    } else if (c.problemId != nullptr) {
      ASSERT_TRUE(waitForIdText(c.problemId, c.problem));
      // Under the field, inside the panel.
      const ElementGeometry::Rect line = ProgramDriver::rect(inPanel(c.problemId));
      const ElementGeometry::Rect field = ProgramDriver::rect(inside(inPanel(c.chooser), "directoryField"));
      EXPECT_GE(line.xy.y, field.xy.y + field.wh.y - 0.5f) << ElementGeometry::describe(line);
      EXPECT_TRUE(ElementGeometry::inside(line, ProgramDriver::rect(driver().byId("settingsPanel"))))
          << ElementGeometry::describe(line);
    }
    driver().screenshot(std::string("typed-") + c.chooser);

    driver().pressKey(c.leave);
    ASSERT_TRUE(driver().waitUntil("the field shows the stored path", [&] {
      return ProgramDriver::text(fieldOf(c.chooser)) == c.stored;
    })) << ProgramDriver::text(fieldOf(c.chooser));
    EXPECT_EQ(stored(c.chooser), c.stored);
  }
}

}  // namespace
}  // namespace qeth::program::testing
