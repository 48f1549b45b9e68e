// What a user does with a product from its card and from the list: download and update it with
// the download dialog, download a selection, open its folder, locate it after it moved, forget
// it; one flow at a time. The requests are raised where the card's and the list's buttons raise
// them (ProductFlowsTest::request).
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include <functional>
#include <map>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/tasks/ForgetLocalProductVariant.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "support/ElementGeometry.h"
#include "support/FoundNotice.h"
#include "support/ProductFlowsTest.h"
#include "support/ZippedFiles.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;

class UiProductFlowsTest : public ProductFlowsTest {
protected:
  static constexpr long long kTapeOrgan = 503;  // version 1.0.0

  // Signs in with the catalog, then forgets the installed product and removes its files, so that
  // it can be downloaded again from the served archive. The folder it had.
  fs::path signInWithDownloadableProduct() {
    signInWithCatalog();
    const fyrne::EntityId entity = product(CatalogScenario::kInstalledVariantId);
    const fs::path folder = installPathOf(entity);
    EXPECT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::ForgetLocalProductVariant{}), entity));
    EXPECT_TRUE(driver().waitUntil("the product forgotten", [&] { return !has<app::model::LocalProductVariant>(entity); }));
    fs::remove_all(folder);
    return folder;
  }
};

TEST_F(UiProductFlowsTest, DownloadThroughTheDialogInstallsTheArchiveWhereTheUserPicked) {
  const fs::path defaultFolder = signInWithDownloadableProduct();
  ASSERT_FALSE(HasFatalFailure());
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  const fyrne::EntityId entity = product(CatalogScenario::kInstalledVariantId);

  request(CatalogScenario::kInstalledVariantId, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  const fyrne::gui::Element dialog = driver().byId("downloadDialog");
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupTitle")), "Download Synth Bass Standard");
  // No location chosen yet: the default content folder is the placeholder and the base of the
  // destination.
  const fyrne::gui::Element field = inside(inside(dialog, "locationChooser"), "directoryField");
  EXPECT_EQ(textsOf(field), contentFolder().string());
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "destinationPath")), defaultFolder.string());
  EXPECT_FALSE(inside(dialog, "shortenedNote").isValid()) << "no name had to change";
  EXPECT_FALSE(disabled(inside(dialog, "popupConfirm")));
  driver().screenshot("download-dialog");

  // A location picked with the folder dialog becomes the base of the destination.
  const fs::path picked = m_folders.root() / "picked";
  fs::create_directories(picked);
  const fs::path destination = picked / defaultFolder.filename();
  driver().answerNextDialog(std::vector<std::string>{picked.string()});
  driver().click(inside(dialog, "browseButton"));
  ASSERT_TRUE(driver().waitUntil("the destination below the picked folder", [&] {
    return ProgramDriver::text(inside(dialog, "destinationPath")) == destination.string() &&
           !disabled(inside(dialog, "popupConfirm"));
  })) << textsOf(dialog);
  driver().screenshot("location-picked");

  driver().click(inside(dialog, "popupConfirm"));
  ASSERT_TRUE(waitForGone("downloadDialog"));
  const fyrne::gui::Element card = driver().byId(cardId(CatalogScenario::kInstalledVariantId));
  ASSERT_TRUE(driver().waitUntil("the card turned to installed", [&] {
    return has<app::model::ProductInstalledTag>(entity) && ProgramDriver::text(inside(card, "productState")) == "Installed";
  }, std::chrono::seconds(60)));
  driver().screenshot("installed");
  EXPECT_EQ(installPathOf(entity), destination.string());
  EXPECT_EQ(treeOf(destination), CatalogScenario::installedFiles());
}

// A product name of 400 bytes ("é" takes two) passes no file system as a folder name: the folder
// gets a shortened name, the dialog says so, and the download lands there.
TEST_F(UiProductFlowsTest, AProductNameTooLongForAFolderIsShortenedAndTheDialogSaysSo) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const fyrne::EntityId entity = product(kTapeOrgan);
  std::string name;
  for (int i = 0; i < 200; ++i) {
    name += "\xC3\xA9";
  }
  ASSERT_TRUE(driver().storage().patch<app::model::ProductVariant>(
      entity, [&](app::model::ProductVariant& variant) { variant.productName = name; }));
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });

  request(kTapeOrgan, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  const fyrne::gui::Element dialog = driver().byId("downloadDialog");
  ASSERT_TRUE(driver().waitUntil("the destination", [&] {
    return !ProgramDriver::text(inside(dialog, "destinationPath")).empty();
  }));
  const fs::path destination(ProgramDriver::text(inside(dialog, "destinationPath")));
  const std::string folderName = destination.filename().string();
  EXPECT_LE(folderName.size(), 255u);
  EXPECT_TRUE(folderName.starts_with(name.substr(0, 200))) << folderName;
  EXPECT_TRUE(inside(dialog, "shortenedNote").isValid());
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "shortenedNote")), "Names too long for the file system were shortened.");
  driver().screenshot("shortened-name");
  driver().click(inside(dialog, "popupConfirm"));
  ASSERT_TRUE(waitForGone("downloadDialog"));
  ASSERT_TRUE(driver().waitUntil("the product installed", [&] { return has<app::model::ProductInstalledTag>(entity); },
                                 std::chrono::seconds(60)));
  EXPECT_EQ(installPathOf(entity), destination.string());
  EXPECT_EQ(treeOf(destination), packageFiles());
}

TEST_F(UiProductFlowsTest, WithoutTheLocationQuestionTheRequestCreatesTheTaskAtOnce) {
  const fs::path defaultFolder = signInWithDownloadableProduct();
  ASSERT_FALSE(HasFatalFailure());
  const fyrne::EntityId entity = product(CatalogScenario::kInstalledVariantId);

  request(CatalogScenario::kInstalledVariantId, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the product installed", [&] {
    EXPECT_FALSE(driver().byId("downloadDialog").isValid());
    return has<app::model::ProductInstalledTag>(entity);
  }, std::chrono::seconds(60)));
  EXPECT_EQ(installPathOf(entity), defaultFolder.string());
  EXPECT_EQ(treeOf(defaultFolder), CatalogScenario::installedFiles());
}

// Each problem the download dialog can meet, as the user meets it: its text, the confirm button
// held back, and what lets the download go on (a tick that sets the action's flag, which the
// created task proves, or another location).
TEST_F(UiProductFlowsTest, TheDialogShowsEachProblemAndHoldsConfirmBackUntilItIsSettled) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  // One product installed, without a dialog, for a destination inside it.
  request(501, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the first product installed",
                                 [&] { return has<app::model::ProductInstalledTag>(product(501)); }, std::chrono::seconds(60)));
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  const std::string installed = installPathOf(product(501));
  const fs::path missing = m_folders.root() / "no such folder";
  const fs::path elsewhere = m_folders.root() / "elsewhere";
  fs::create_directories(elsewhere);

  struct Case {
    const char* name;
    long long variantId;
    std::function<void()> setUp;
    std::optional<fs::path> pick;     // a location chosen in the dialog before the check
    std::string text;                 // the problem's text
    std::string tick;                 // the tick that accepts it; none: it blocks
    std::optional<fs::path> settle;   // for a blocking problem: a location without it
    std::function<void()> undo = {};  // what else settles it before that location is picked
  };
  // A temporary folder in which others can rename entries, picked in the settings; other users
  // reach the test's folders, as they reach a home folder of mode 0755.
  fs::permissions(m_folders.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  const fs::path openTemp = m_folders.root() / "open temp";
  fs::create_directories(openTemp);
  fs::permissions(openTemp, fs::perms::all);
  const fyrne::Path ownTemp =
      driver().component<app::model::DownloadSettings>(driver().dataRoot()).value_or(app::model::DownloadSettings{}).defaultTempPath;
  const std::vector<Case> cases = {
      {"non-empty destination", 511,
       [&] {
         fs::create_directories(contentFolder() / "Shaker Loops - Standard");
         std::ofstream(contentFolder() / "Shaker Loops - Standard" / "notes.txt") << "mine";
       },
       std::nullopt, "The destination folder " + (contentFolder() / "Shaker Loops - Standard").string() + " is not empty",
       "accept-ignoreDestinationNotEmpty", std::nullopt},
      {"too little content space", 510,
       [&] { fyrne::platform::setVolumeFreeSpaceForTesting(contentFolder().string(), 1000); },
       std::nullopt, "Insufficient space for content files", "accept-ignoreInsufficientSpace", std::nullopt},
      {"inside another product", 509, [] {}, fs::path(installed),
       "Another product is already using the destination folder: Northwind Audio - Grand Piano Standard", "", elsewhere},
      {"invalid base folder", 508, [] {}, missing, "The destination folder is invalid or unavailable", "", elsewhere},
      {"temporary folder others can rename in", 507,
       [&] {
         changeSettings([&](app::model::DownloadSettings& settings) { settings.defaultTempPath = fyrne::Path(openTemp.string()); });
       },
       std::nullopt,
       "The temporary files location cannot be used. Others can rename files in " + openTemp.string() +
           ": pick a folder only you can change",
       "", elsewhere,
       [&] { changeSettings([&](app::model::DownloadSettings& settings) { settings.defaultTempPath = ownTemp; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const fyrne::EntityId entity = product(c.variantId);
    request(c.variantId, Events::DownloadProductEvent{});
    ASSERT_TRUE(waitForElement("downloadDialog"));
    const fyrne::gui::Element dialog = driver().byId("downloadDialog");
    if (c.pick) {
      driver().answerNextDialog(std::vector<std::string>{c.pick->string()});
      driver().click(inside(dialog, "browseButton"));
    }
    ASSERT_TRUE(driver().waitUntil("the problem's text", [&] { return driver().byText(c.text, dialog).isValid(); }))
        << textsOf(dialog);
    EXPECT_TRUE(disabled(inside(dialog, "popupConfirm")));
    driver().screenshot(c.name);
    if (!c.tick.empty()) {
      driver().click(inside(dialog, c.tick));
      ASSERT_TRUE(driver().waitUntil("confirm enabled by the tick", [&] { return !disabled(inside(dialog, "popupConfirm")); }));
      driver().click(inside(dialog, "popupConfirm"));
      ASSERT_TRUE(waitForGone("downloadDialog"));
      EXPECT_TRUE(driver().waitUntil("the task created", [&] { return has<app::model::LocalProductVariant>(entity); }));
    } else {
      if (c.undo) {
        c.undo();
      }
      driver().answerNextDialog(std::vector<std::string>{c.settle->string()});
      driver().click(inside(dialog, "browseButton"));
      ASSERT_TRUE(driver().waitUntil("confirm enabled by the other location", [&] {
        return !driver().byText(c.text, dialog).isValid() && !disabled(inside(dialog, "popupConfirm"));
      })) << textsOf(dialog);
      driver().pressKey(SDLK_ESCAPE);
      ASSERT_TRUE(waitForGone("downloadDialog"));
      EXPECT_FALSE(has<app::model::LocalProductVariant>(entity));
    }
    fyrne::platform::setVolumeFreeSpaceForTesting(contentFolder().string(), 1ULL << 50);
  }
}

TEST_F(UiProductFlowsTest, AnUpdateShowsBothVersionsAndReplacesTheFilesOfTheInstalledOne) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const fs::path folder = installAndUpdate(kTapeOrgan);
  ASSERT_FALSE(folder.empty());
  // The folder holds what unzip makes of the new version's archive: its files replaced the old
  // ones, and the old version's files that the new one lacks are gone.
  EXPECT_EQ(app::testing::contentOf(app::testing::treeOf(folder)),
            app::testing::unzippedContent(m_nginx.servedFile("second.zip"), m_folders.root() / "unzipped"));
}

// A vendor whose packaging fixes time stamps, or who packs both versions in the same second,
// ships files whose size and time stamp agree across versions while their bytes differ.
TEST_F(UiProductFlowsTest, AnUpdatePackedLikeTheInstalledVersionStillReplacesEveryByteAndTheCardFollows) {
  m_archiveStamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  m_firstVersionFiles = {{"Read Me.txt", "Tape Organ 1.0.0"},
                         {"Sounds/Organ C2.wav", "RIFF first take C"},
                         {"Sounds/Organ G2.wav", "RIFF first take G"},
                         {"Sounds/Retired.wav", "only in 1.0.0"}};
  m_secondVersionFiles = {{"Read Me.txt", "Tape Organ 2.0.0"},
                          {"Sounds/Organ C2.wav", "RIFF final take C"},
                          {"Sounds/Organ G2.wav", "RIFF final take G"},
                          {"Sounds/Organ Sub.wav", "only in 2.0.0"}};
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const auto cardText = [&](std::string_view id) {
    return ProgramDriver::text(inside(driver().byId(cardId(kTapeOrgan)), id));
  };

  // The card of the installed 1.0.0: the catalog's size and date of that version.
  const fs::path folder = installAndUpdate(kTapeOrgan, [&] {
    showCard(kTapeOrgan);
    EXPECT_EQ(cardText("productSize"), "310 MB");
    EXPECT_EQ(cardText("productDate"), "2023-11-17");
  });
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(treeOf(folder), m_secondVersionFiles);
  const fs::path archive = m_nginx.servedFile("second.zip");
  EXPECT_EQ(app::testing::contentOf(app::testing::treeOf(folder)),
            app::testing::unzippedContent(archive, m_folders.root() / "unzipped"));
  // The card and the list's row show the installed version's size and release date.
  ASSERT_NO_FATAL_FAILURE(showCard(kTapeOrgan));
  EXPECT_TRUE(driver().waitUntil("the card of 2.0.0", [&] {
    return cardText("productSize") == "2.5 MB" && cardText("productVersion") == "2.0.0";
  }));
  EXPECT_EQ(cardText("productDate"), "2025-03-01");
  EXPECT_EQ(cardText("productVersion"), "2.0.0");
  driver().screenshot("updated-card");
}

TEST_F(UiProductFlowsTest, TheSelectionDialogListsEachProductAndConfirmStartsThoseThatCan) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable(510));
  const std::vector<long long> selected = {509, 510, 511};
  for (const long long id : selected) {
    ASSERT_TRUE(driver().assign(product(id), app::model::ProductSelectedTag{}));
  }
  // The destination of one of them is a file.
  std::ofstream(contentFolder() / "Shaker Loops - Standard") << "a file";

  requestOnList(Events::DownloadSelectedProductsEvent{});
  // The check waits for the cloud meanwhile: its progress shows.
  ASSERT_TRUE(waitForElement("progressPopup"));
  EXPECT_TRUE(driver().byId("progressBar").isValid());
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("progressPopup"), "popupTitle")), "Checking the selected products");
  driver().screenshot("checking");
  servers().api().release("packages");
  ASSERT_TRUE(waitForElement("selectionDialog"));
  EXPECT_FALSE(driver().byId("progressPopup").isValid());
  const fyrne::gui::Element dialog = driver().byId("selectionDialog");
  const std::map<long long, std::string> names = {{509, "Brush Kit"}, {510, "Hand Drums"}, {511, "Shaker Loops"}};
  for (const auto& [id, name] : names) {
    const fyrne::gui::Element entry = inside(dialog, "entry-" + std::to_string(id));
    ASSERT_TRUE(entry.isValid()) << id << ": " << textsOf(dialog);
    EXPECT_EQ(ProgramDriver::text(inside(entry, "entryName")), name + " Standard");
    EXPECT_EQ(ProgramDriver::text(inside(entry, "entryPath")), (contentFolder() / (name + " - Standard")).string());
    EXPECT_EQ(ProgramDriver::text(inside(entry, "entryIssue")),
              id == 511 ? "The destination folder is not a directory" : "") << id;
  }
  driver().screenshot("selection-dialog");
  driver().click(inside(dialog, "popupConfirm"));
  ASSERT_TRUE(waitForGone("selectionDialog"));
  ASSERT_TRUE(driver().waitUntil("the tasks of the two others", [&] {
    return has<app::model::LocalProductVariant>(product(509)) && has<app::model::LocalProductVariant>(product(510));
  }));
  EXPECT_FALSE(has<app::model::LocalProductVariant>(product(511)));
  // The two tasks end, and the list's filter pass that their new state starts clears the
  // selection: the next selection is made once that is over (the list's queue empty a while).
  int quiet = 0;
  ASSERT_TRUE(driver().waitUntil("the two installed and the list filtered since", [&] {
    const bool settled = has<app::model::ProductInstalledTag>(product(509)) &&
                         has<app::model::ProductInstalledTag>(product(510)) &&
                         driver().system().actionRunner().queueSize("app") == 0;
    quiet = settled ? quiet + 1 : 0;
    return quiet >= 3;
  }, std::chrono::seconds(60)));

  // With too little temporary space for all, every entry says so and nothing is created.
  const std::vector<long long> others = {501, 502, 503};
  for (const long long id : selected) {
    driver().storage().remove(product(id), fyrne::typeInfo<app::model::ProductSelectedTag>().id);
  }
  for (const long long id : others) {
    ASSERT_TRUE(driver().assign(product(id), app::model::ProductSelectedTag{}));
  }
  fyrne::platform::setVolumeFreeSpaceForTesting((m_folders.root() / "temp").string(), 1000);
  requestOnList(Events::DownloadSelectedProductsEvent{});
  ASSERT_TRUE(waitForElement("selectionDialog"));
  const fyrne::gui::Element shortDialog = driver().byId("selectionDialog");
  for (const long long id : others) {
    EXPECT_EQ(ProgramDriver::text(inside(inside(shortDialog, "entry-" + std::to_string(id)), "entryIssue")),
              "Insufficient space for temporary files") << id;
  }
  driver().screenshot("temporary-space-short");
  driver().click(inside(shortDialog, "popupConfirm"));
  ASSERT_TRUE(waitForElement("noticePopup"));
  EXPECT_TRUE(driver().byText("Insufficient space for temporary files", driver().byId("noticePopup")).isValid());
  driver().screenshot("nothing-created");
  for (const long long id : others) {
    EXPECT_FALSE(has<app::model::LocalProductVariant>(product(id))) << id;
  }
}

TEST_F(UiProductFlowsTest, AMovedFolderIsLocatedAcceptedAnywayOrForgotten) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const long long id = CatalogScenario::kInstalledVariantId;
  const fyrne::EntityId entity = product(id);
  const fs::path original = installPathOf(entity);
  const auto dismissNotice = [&] {
    driver().click(inside(driver().byId("noticePopup"), "popupConfirm"));
    return waitForGone("noticePopup");
  };

  request(id, Events::OpenProductFolderEvent{});
  EXPECT_TRUE(waitForOpened(original));

  // Moved away: the same request says so and asks where it is now.
  const fs::path moved = m_folders.root() / "moved" / original.filename();
  fs::create_directories(moved.parent_path());
  fs::rename(original, moved);
  driver().answerNextDialog(std::vector<std::string>{moved.string()});
  request(id, Events::OpenProductFolderEvent{});
  ASSERT_TRUE(waitForElement("folderMissingDialog"));
  driver().click(inside(driver().byId("folderMissingDialog"), "popupConfirm"));
  ASSERT_TRUE(waitForElement("noticePopup"));
  expectFoundNotice(driver(), "Synth Bass Standard", moved);
  driver().screenshot("found");
  EXPECT_EQ(installPathOf(entity), moved.string());
  ASSERT_TRUE(dismissNotice());
  request(id, Events::OpenProductFolderEvent{});
  EXPECT_TRUE(waitForOpened(moved));

  // A folder that lacks a file: the locate dialog names it; "Accept anyway" adopts it.
  const fs::path partial = m_folders.root() / "partial" / original.filename();
  fs::create_directories(partial.parent_path());
  fs::rename(moved, partial);
  fs::remove(partial / "Samples" / "high.wav");
  driver().answerNextDialog(std::vector<std::string>{partial.string()});
  request(id, Events::LocateProductEvent{});
  ASSERT_TRUE(waitForElement("locateDialog"));
  fyrne::gui::Element dialog = driver().byId("locateDialog");
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupTitle")), "Locate Synth Bass Standard");
  EXPECT_EQ(ProgramDriver::text(inside(inside(dialog, "locateIssues"), "errorHint")),
            "1 of 3 files missing\nThe file " + (partial / "Samples" / "high.wav").string() + " is missing");
  driver().screenshot("locate-dialog");
  driver().click(driver().byText("Accept anyway", dialog));
  ASSERT_TRUE(waitForElement("noticePopup"));
  EXPECT_EQ(installPathOf(entity), partial.string());
  // Taken as it is, the folder was accepted, not found.
  const std::string notice = textsOf(driver().byId("noticePopup"));
  EXPECT_EQ(notice.rfind("Accepted ", 0), 0U) << notice;
  EXPECT_NE(notice.find(" for Synth Bass Standard|"), std::string::npos) << notice;
  ASSERT_TRUE(dismissNotice());

  // Forgotten: the product is offered for download again and its files stay.
  const fs::path last = m_folders.root() / "last" / original.filename();
  fs::create_directories(last.parent_path());
  fs::rename(partial, last);
  fs::remove(last / "Synth Bass.nki");
  driver().answerNextDialog(std::vector<std::string>{last.string()});
  request(id, Events::LocateProductEvent{});
  ASSERT_TRUE(waitForElement("locateDialog"));
  dialog = driver().byId("locateDialog");
  driver().click(inside(dialog, "forgetButton"));
  ASSERT_TRUE(waitForGone("locateDialog"));
  const fyrne::gui::Element card = driver().byId(cardId(id));
  ASSERT_TRUE(driver().waitUntil("the product forgotten", [&] {
    return !has<app::model::LocalProductVariant>(entity) && ProgramDriver::text(inside(card, "productState")).empty();
  }));
  EXPECT_TRUE(fs::exists(last / "Samples" / "low.wav"));
  driver().screenshot("forgotten");
}

// A folder with none of the product's files, and one with some: the dialog names and counts what
// is missing, "Choose another folder" is the default that Return presses, and only the folder
// that holds the product in part can be accepted anyway. Neither is ever "found".
TEST_F(UiProductFlowsTest, AnEmptyOrPartialFolderIsNotFoundAndReturnChoosesAnother) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const long long id = CatalogScenario::kInstalledVariantId;
  const fyrne::EntityId entity = product(id);
  const fs::path original = installPathOf(entity);
  const fs::path empty = m_folders.root() / "emptydir";
  fs::create_directories(empty);
  const fs::path partial = m_folders.root() / "partial" / original.filename();
  fs::create_directories(partial.parent_path());
  fs::copy(original, partial, fs::copy_options::recursive);
  fs::remove(partial / "Samples" / "high.wav");
  fs::remove(partial / "Samples" / "low.wav");
  struct Case {
    const char* name;
    fs::path folder;
    std::string description;
    std::vector<std::string> lines;  // the dialog's lines of what is missing
    bool acceptable;
    std::optional<fs::path> next;  // the answer of the folder dialog that Return opens
    bool large = false;            // at 1920 x 1080
  };
  const std::vector<Case> cases = {
      {"empty folder", empty, "The folder " + empty.string() + " holds none of the files of Synth Bass Standard.",
       {"3 of 3 files missing", "The folder " + (empty / "Samples").string() + " is missing",
        "The file " + (empty / "Synth Bass.nki").string() + " is missing"},
       false, std::nullopt},
      {"partial folder", partial, "The folder " + partial.string() + " does not hold all of Synth Bass Standard.",
       {"2 of 3 files missing", "The file " + (partial / "Samples" / "high.wav").string() + " is missing"}, true,
       original},
      {"partial folder at 1920 x 1080", partial,
       "The folder " + partial.string() + " does not hold all of Synth Bass Standard.",
       {"2 of 3 files missing", "The file " + (partial / "Samples" / "high.wav").string() + " is missing"}, true,
       std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.large) {
      // At the screen's corner, so that the whole window can be read for the screenshot.
      SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
      SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
      ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] {
        return ProgramDriver::rect(driver().root()).wh == fyrne::gfx::Vector2<float>{1920, 1080};
      }));
    }
    const fyrne::gfx::Rect<float> window = ProgramDriver::rect(driver().root());
    driver().answerNextDialog(std::vector<std::string>{c.folder.string()});
    request(id, Events::LocateProductEvent{});
    ASSERT_TRUE(waitForElement("locateDialog"));
    const fyrne::gui::Element dialog = driver().byId("locateDialog");
    EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupDescription")), c.description);
    const std::string hint = ProgramDriver::text(inside(inside(dialog, "locateIssues"), "errorHint"));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= hint.size();) {
      const std::size_t end = std::min(hint.find('\n', start), hint.size());
      lines.push_back(hint.substr(start, end - start));
      start = end + 1;
    }
    EXPECT_EQ(lines, c.lines);
    const fyrne::gui::Element confirm = inside(dialog, "popupConfirm");
    EXPECT_EQ(ProgramDriver::text(confirm), "Choose another folder");
    EXPECT_EQ(driver().focused(), confirm) << "the default is not the confirm button";
    EXPECT_TRUE(inside(dialog, "forgetButton").isValid());
    EXPECT_EQ(inside(dialog, "acceptAnywayButton").isValid(), c.acceptable);
    // The window holds the dialog, and the dialog's content column (as wide as its description)
    // its texts and buttons.
    const fyrne::gfx::Rect<float> box = ProgramDriver::rect(ProgramDriver::children(dialog).front());
    EXPECT_TRUE(ElementGeometry::inside(box, window)) << ElementGeometry::describe(box);
    const fyrne::gfx::Rect<float> description = ProgramDriver::rect(inside(dialog, "popupDescription"));
    const fyrne::gfx::Rect<float> column{{description.xy.x, box.xy.y}, {description.wh.x, box.wh.y}};
    for (const char* part : {"errorHint", "popupConfirm", "forgetButton", "acceptAnywayButton", "Cancel"}) {
      const fyrne::gui::Element element =
          std::string(part) == "Cancel" ? driver().byText("Cancel", dialog).parent() : inside(dialog, part);
      if (element.isValid()) {
        EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(element), column))
            << part << " " << ElementGeometry::describe(ProgramDriver::rect(element)) << " outside "
            << ElementGeometry::describe(column);
      }
    }
    driver().screenshot(std::string("locate-") + (c.acceptable ? "partial" : "empty") + (c.large ? "-1920x1080" : ""));

    // Return asks for another folder.
    const int shownBefore = driver().dialogsShown();
    if (c.next) {
      driver().answerNextDialog(std::vector<std::string>{c.next->string()});
    } else {
      driver().answerNextDialog(std::nullopt);
    }
    driver().pressKey(SDLK_RETURN);
    ASSERT_TRUE(waitForGone("locateDialog"));
    EXPECT_TRUE(driver().waitUntil("the folder dialog again", [&] { return driver().dialogsShown() > shownBefore; }));
    if (c.next) {
      ASSERT_TRUE(waitForElement("noticePopup"));
      expectFoundNotice(driver(), "Synth Bass Standard", *c.next);
      driver().click(inside(driver().byId("noticePopup"), "popupConfirm"));
      ASSERT_TRUE(waitForGone("noticePopup"));
    } else {
      driver().frames(10);
      EXPECT_FALSE(driver().byId("noticePopup").isValid()) << textsOf(driver().byId("noticePopup"));
    }
    EXPECT_EQ(installPathOf(entity), original.string());
    EXPECT_TRUE(has<app::model::ProductInstalledTag>(entity));
  }
}

TEST_F(UiProductFlowsTest, AnErrorOfAnotherKindShowsItsTextInAnAlert) {
  // In this catalog only the installed product has a package.
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  request(511, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("noticePopup"));
  const fyrne::gui::Element notice = driver().byId("noticePopup");
  EXPECT_TRUE(driver().byText("Product version has no packages", notice).isValid()) << textsOf(notice);
  EXPECT_FALSE(driver().byId("downloadDialog").isValid());
  driver().screenshot("alert");
  driver().click(inside(notice, "popupConfirm"));
  ASSERT_TRUE(waitForGone("noticePopup"));
  EXPECT_FALSE(has<app::model::LocalProductVariant>(product(511)));
}

TEST_F(UiProductFlowsTest, OneFlowAtATimeAndEscapeLeavesWithoutATask) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });

  request(509, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  raiseOnCard(510, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the refusal logged", [&] {
    for (const std::string& line : driver().logLines()) {
      if (line.find("Download not started: another operation is in progress") != std::string::npos) {
        return true;
      }
    }
    return false;
  }));
  driver().frames(5);
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("downloadDialog"), "popupTitle")), "Download Brush Kit Standard");

  driver().pressKey(SDLK_ESCAPE);
  ASSERT_TRUE(waitForGone("downloadDialog"));
  EXPECT_FALSE(has<app::model::LocalProductVariant>(product(509)));
  EXPECT_FALSE(has<app::model::ProductTask>(product(509)));
  // The flow has ended: the next request runs.
  request(510, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("downloadDialog"), "popupTitle")), "Download Hand Drums Standard");
}

}  // namespace
}  // namespace qeth::program::testing
