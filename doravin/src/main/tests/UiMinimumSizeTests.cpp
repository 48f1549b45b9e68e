// The program at its own minimum size, 1080 x 480 (the size the tests' window opens at), and
// at 1920 x 1080: pop-ups inside the window, rows that keep the product names, a long search
// text and a long path kept inside their boxes, and no displayed element crossing its siblings.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/AssetListViewState.h"
#include "fyrne/gui/PropNames.h"
#include "support/AssetEndToEndTest.h"
#include "support/ElementGeometry.h"
#include "support/FoundNotice.h"
#include "support/TasksEndToEndTest.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;
using fyrne::gui::Element;
using Geometry = ElementGeometry;
using Rect = ElementGeometry::Rect;

// The window's own rectangle as SDL reports its size.
Rect windowRect(ProgramDriver& driver) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(driver.sdlWindow(), &width, &height);
  return {{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
}

// No displayed element's visible box crosses a sibling's.
void expectNoCrossing(ProgramDriver& driver) {
  const std::vector<std::string> crossing = Geometry::crossingSiblings(driver, windowRect(driver));
  EXPECT_TRUE(crossing.empty()) << crossing.size() << " crossings, the first:\n"
                                << ::testing::PrintToString(std::vector<std::string>(
                                       crossing.begin(), crossing.begin() + std::min<std::size_t>(crossing.size(), 8)));
}

class UiMinimumSizeAssetTest : public AssetEndToEndTest {};

TEST_F(UiMinimumSizeAssetTest, TheColumnsPopUpFitsTheWindowScrollsAndLeavesTheNextClickAlone) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  const Rect window = windowRect(driver());
  ASSERT_EQ(window.wh, (fyrne::gfx::Vector2<float>{1080, 480}));
  // Every known column offered, as for assets that carry all the metadata: the choice is then
  // taller than the room below its button.
  app::model::AssetListViewState view = viewState();
  for (app::model::AssetListColumn& column : view.columns) {
    column.isAvailable = true;
  }
  ASSERT_GT(view.columns.size(), 10U);
  ASSERT_TRUE(driver().assign(driver().dataRoot(), view));
  driver().frames(3);

  driver().click(driver().byId("assetColumnsButton"));
  ASSERT_TRUE(driver().waitUntil("the column choice inside the window", [&] {
    const Element choice = driver().byId("assetColumnChoice");
    return choice.isValid() && !Geometry::empty(ProgramDriver::rect(choice)) &&
           Geometry::inside(ProgramDriver::rect(choice), window);
  }, std::chrono::seconds(10))) << Geometry::describe(ProgramDriver::rect(driver().byId("assetColumnChoice")));
  driver().frames(3);
  const Element choice = driver().byId("assetColumnChoice");
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(choice), window)) << Geometry::describe(ProgramDriver::rect(choice));
  driver().screenshot("columns-popup");

  // Every toggle is within reach: the wheel over the pop-up brings the last one wholly into
  // view, and a click there shows or hides its column.
  std::vector<Element> toggles;
  ProgramDriver::visitDisplayed(choice, [&](const Element& element) {
    if (element.hasId() && element.id().rfind("assetColumnToggle.", 0) == 0) {
      toggles.push_back(element);
    }
  });
  ASSERT_GT(toggles.size(), 8U);
  const Element last = toggles.back();
  const auto wholeInView = [&] {
    const std::optional<Rect> visible = Geometry::visibleRect(driver(), last, window);
    return visible && visible->wh.y >= ProgramDriver::rect(last).wh.y - 0.5f &&
           Geometry::inside(*visible, ProgramDriver::rect(choice));
  };
  ASSERT_TRUE(driver().waitUntil("the last toggle in view", [&] {
    if (wholeInView()) {
      return true;
    }
    driver().scroll(choice, -1);
    driver().frames(3);
    return false;
  }, std::chrono::seconds(10)));
  const std::vector<std::string> before = headerLabels();
  driver().click(last);
  EXPECT_TRUE(driver().waitUntil("the column shown or hidden", [&] { return headerLabels() != before; },
                                 std::chrono::seconds(10)))
      << last.id() << ", headers " << ::testing::PrintToString(before);
  driver().screenshot("columns-scrolled");

  // Closed, it takes no more input: the next click acts at once.
  driver().pressKey(SDLK_ESCAPE);
  ASSERT_TRUE(driver().waitUntil("the column choice closed", [&] { return !driver().byId("assetColumnChoice").isValid(); },
                                 std::chrono::seconds(10)));
  driver().click(driver().byId("backToProducts"));
  EXPECT_TRUE(driver().waitUntil("the products after one click", [&] { return driver().byId("productList").isValid(); },
                                 std::chrono::seconds(5)));
  driver().screenshot("products-after-one-click");
}

class UiMinimumSizeTest : public TasksEndToEndTest {
protected:
  // The notice's text element: the displayed text below the notice that starts with "Found ".
  Element foundText() {
    Element found;
    ProgramDriver::visitDisplayed(driver().byId("noticeBox"), [&](const Element& element) {
      if (!found.isValid() && ProgramDriver::text(element).rfind("Found ", 0) == 0) {
        found = element;
      }
    });
    return found;
  }
};

TEST_F(UiMinimumSizeTest, RowsSearchAndPanelsStayWholeAtTheMinimumAndAtFullSize) {
  constexpr long long kSlowId = 503;  // "Tape Organ": its download keeps the task side bar open
  constexpr float kNameMinWidth = 100;
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({kSlowId}));
  request(kSlowId, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the task side bar open", [&] { return sideBarWidth() == 240.0f; }));
  // The cards of the first row show their buttons whole.
  driver().frames(5);
  const Element firstCard = ProgramDriver::children(grid()).front();
  const Element buttons = ProgramDriver::byId("productActions", firstCard);
  const std::optional<Rect> shownButtons = Geometry::visibleRect(driver(), buttons, windowRect(driver()));
  ASSERT_TRUE(shownButtons.has_value());
  EXPECT_GE(shownButtons->wh.y, ProgramDriver::rect(buttons).wh.y - 0.5f)
      << "the buttons of " << firstCard.id() << ": " << Geometry::describe(ProgramDriver::rect(buttons)) << " shown "
      << Geometry::describe(*shownButtons);
  driver().screenshot("cards-with-side-bar");
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));
  ASSERT_TRUE(driver().waitUntil("rows", [&] {
    const auto size = ProgramDriver::prop<fyrne::gfx::Vector2<int>>(grid(), fyrne::gui::detail::kProp<"qeth.cardGrid.itemSize">);
    return size && size->y == 54;
  }));
  driver().frames(5);
  int rows = 0;
  for (const Element& card : ProgramDriver::children(grid())) {
    if (!card.displayed()) {
      continue;
    }
    const Element name = ProgramDriver::byId("productName", card);
    const Rect box = ProgramDriver::rect(name);
    EXPECT_FALSE(ProgramDriver::text(name).empty()) << card.id();
    EXPECT_TRUE(name.displayed() && Geometry::inside(box, ProgramDriver::rect(card)))
        << card.id() << ": name " << Geometry::describe(box) << " in row " << Geometry::describe(ProgramDriver::rect(card));
    EXPECT_GE(box.wh.x, kNameMinWidth) << card.id() << " \"" << ProgramDriver::text(name) << "\"";
    ++rows;
  }
  EXPECT_GT(rows, 0);
  driver().screenshot("rows-with-side-bar");
  expectNoCrossing(driver());

  // A search text far longer than the field stays inside the field, its end (the caret) in view.
  std::string longText;
  while (longText.size() < 300) {
    longText += "cathedral drum ";
  }
  longText.resize(300);
  search(longText);
  ASSERT_TRUE(driver().waitUntil("the long search", [&] { return ownListState() && ownListState()->textFilter == longText; }));
  driver().frames(5);
  const Element searchField = driver().byId("searchField");
  const Element field = ProgramDriver::byId("field", searchField);
  const Rect fieldBox = ProgramDriver::rect(searchField);
  const std::optional<Rect> visible = Geometry::visibleRect(driver(), field, windowRect(driver()));
  ASSERT_TRUE(visible.has_value());
  EXPECT_TRUE(Geometry::inside(*visible, fieldBox)) << Geometry::describe(*visible) << " in " << Geometry::describe(fieldBox);
  const Rect text = ProgramDriver::rect(field);
  EXPECT_GT(text.wh.x, fieldBox.wh.x) << "the text is not longer than the field";
  EXPECT_TRUE(text.xy.x + text.wh.x <= fieldBox.xy.x + fieldBox.wh.x + 0.5f && text.xy.x < fieldBox.xy.x)
      << "the end of the text (the caret) is out of view: text " << Geometry::describe(text) << ", field "
      << Geometry::describe(fieldBox);
  driver().screenshot("long-search");
  expectNoCrossing(driver());
  search("");
  ASSERT_TRUE(driver().waitUntil("the search emptied", [&] { return ownListState() && ownListState()->textFilter.empty(); }));

  // The settings panel and the side bar together, at the minimum and at full size.
  driver().click(driver().byId("settingsButton"));
  ASSERT_TRUE(driver().waitUntil("the settings panel open", [&] {
    const Element panel = driver().byId("settingsPanel");
    return panel.isValid() && ProgramDriver::rect(panel).wh.y == 272.0f;
  }));
  driver().frames(5);
  driver().screenshot("settings-and-side-bar-1080x480");
  expectNoCrossing(driver());

  // At the screen's corner, so that the window of the screen's size lies wholly on it (a window
  // partly off the screen cannot be read for the screenshot).
  SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
  SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
  ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] {
    const Rect root = ProgramDriver::rect(driver().root());
    return root.wh.x == 1920.0f && root.wh.y == 1080.0f;
  }));
  driver().frames(5);
  driver().screenshot("settings-and-side-bar-1920x1080");
  expectNoCrossing(driver());
}

TEST_F(UiMinimumSizeTest, TheLocateNoticeKeepsALongPathInsideItsBox) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const long long id = CatalogScenario::kInstalledVariantId;
  const fs::path original = installPathOf(product(id));
  fs::path moved = m_folders.root() / "moved";
  while (moved.string().size() + original.filename().string().size() < 200) {
    moved /= "a-folder-with-a-long-name";
  }
  moved /= original.filename();
  ASSERT_GE(moved.string().size(), 200U);
  fs::create_directories(moved.parent_path());
  fs::rename(original, moved);
  driver().answerNextDialog(std::vector<std::string>{moved.string()});
  request(id, Events::OpenProductFolderEvent{});
  ASSERT_TRUE(waitForElement("folderMissingDialog"));
  driver().click(inside(driver().byId("folderMissingDialog"), "popupConfirm"));
  ASSERT_TRUE(waitForElement("noticePopup"));
  driver().frames(3);
  expectFoundNotice(driver(), "Synth Bass Standard", moved);

  const Element box = driver().byId("noticeBox");
  const Element text = foundText();
  ASSERT_TRUE(text.isValid()) << textsOf(box);
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(text), ProgramDriver::rect(box)))
      << Geometry::describe(ProgramDriver::rect(text)) << " in " << Geometry::describe(ProgramDriver::rect(box));
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(box), windowRect(driver())));
  driver().screenshot("found-long-path");
  expectNoCrossing(driver());
}

}  // namespace
}  // namespace qeth::program::testing
