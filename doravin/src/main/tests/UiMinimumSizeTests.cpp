// The program at its own minimum size, 1080 x 480 (the size the tests' window opens at), and
// larger: pop-ups and dialogs inside the window, rows that keep the product names and line their
// columns up, a long search text, a long title and a long path kept inside their boxes, panels
// that leave the product list its room, a task side bar that scrolls, and no displayed element
// crossing its siblings.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/AssetListViewState.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductVariant.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/detail/ElementImpl.h"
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

class UiMinimumSizeAssetTest : public AssetEndToEndTest {};

TEST_F(UiMinimumSizeAssetTest, TheColumnsPopUpFitsTheWindowScrollsAndLeavesTheNextClickAlone) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  const Rect window = Geometry::windowRect(driver());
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

// The elements drawn after `element` (later in document order, not inside it nor inside
// `ignored`) whose visible boxes meet its visible box: what lies over it on the screen.
std::vector<std::string> drawnOver(const ProgramDriver& driver, const Element& element, const Element& ignored = {}) {
  const Rect window = Geometry::windowRect(driver);
  const std::optional<Rect> below = Geometry::visibleRect(driver, element, window);
  std::vector<std::string> over;
  if (!below || Geometry::empty(*below)) {
    return over;
  }
  const auto within = [&](Element at) {
    for (; at.isValid(); at = at.parent()) {
      if (at == element || (ignored.isValid() && at == ignored)) {
        return true;
      }
    }
    return false;
  };
  bool after = false;
  Geometry::visitVisible(driver.root(), window, [&](const Element& at, const Rect& visible) {
    if (at == element) {
      after = true;
      return;
    }
    const Rect common = Geometry::intersect(visible, *below);
    if (after && !within(at) && common.wh.x > 1.0f && common.wh.y > 1.0f) {
      over.push_back(Geometry::describe(at) + " " + Geometry::describe(visible));
    }
  });
  return over;
}

// The settings panel opened over the asset browser while its player shows, at the minimum size
// and at full size, with every column offered, so that the table is wider than the window: the
// list keeps its first row whole, with nothing (the table's horizontal scroll bar, the player)
// drawn over it, and the player whole below it. Back at the products, the first row of the list
// layout is whole and bare as well.
TEST_F(UiMinimumSizeAssetTest, TheSettingsPanelLeavesTheAssetListAWholeRowBesideThePlayer) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  app::model::AssetListViewState view = viewState();
  for (app::model::AssetListColumn& column : view.columns) {
    column.isAvailable = true;
    column.show = true;
  }
  ASSERT_TRUE(driver().assign(driver().dataRoot(), view));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().click(driver().byId("settingsButton"));
  // Open once its height stays the same for a few frames: the transition has ended.
  const auto panelOpen = [&, last = -1.0f, still = 0]() mutable {
    const Element panel = driver().byId("settingsPanel");
    const float height = panel.isValid() ? ProgramDriver::rect(panel).wh.y : 0.0f;
    still = height > 0.0f && height == last ? still + 1 : 0;
    last = height;
    return still >= 5;
  };
  ASSERT_TRUE(driver().waitUntil("the settings panel open", panelOpen));
  // A list's vertical scroll bar lies over the right edge of its rows by design; all else is
  // drawn over them only by a fault.
  const auto verticalBarAround = [&](const Element& inList) {
    Element bar;
    ProgramDriver::visitDisplayed(driver().root(), [&](const Element& element) {
      const std::vector<Element> parts = ProgramDriver::children(element);
      if (element.tag() == "scrollbox" && parts.size() == 3 && inList.hasAncestor(element)) {
        bar = parts[1];  // the innermost scroll box around it is met last
      }
    });
    return bar;
  };
  const auto expectWholeAndBare = [&](const Element& shown, const std::string& what) {
    const std::optional<Rect> visible = Geometry::visibleRect(driver(), shown, Geometry::windowRect(driver()));
    ASSERT_TRUE(visible.has_value()) << what << " does not show";
    EXPECT_NEAR(visible->wh.y, ProgramDriver::rect(shown).wh.y, 0.5f)
        << what << " is cut: " << Geometry::describe(*visible) << " of " << Geometry::describe(ProgramDriver::rect(shown));
    const std::vector<std::string> over = drawnOver(driver(), shown, verticalBarAround(shown));
    EXPECT_TRUE(over.empty()) << what << " " << Geometry::describe(*visible) << " lies under "
                              << ::testing::PrintToString(over);
  };
  for (const auto& [width, height] : {std::pair{1080, 480}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    ASSERT_TRUE(driver().resizeWindow(width, height));
    ASSERT_TRUE(driver().waitUntil("the settings panel at its height", panelOpen));
    EXPECT_EQ(ProgramDriver::rect(driver().byId("settingsPanel")).wh.y, Geometry::openSettingsHeight(driver()));
    // At the minimum size the table's horizontal scroll bar (the third child of its scroll box)
    // shows: the columns are wider than the window.
    ASSERT_TRUE(width > 1080 || driver().waitUntil("the table's horizontal scroll bar", [&] {
      bool found = false;
      ProgramDriver::visitDisplayed(driver().byId("assetTable"), [&](const Element& element) {
        const std::vector<Element> parts = ProgramDriver::children(element);
        found = found || (element.tag() == "scrollbox" && parts.size() == 3 && parts[2].displayed());
      });
      return found;
    }));
    driver().frames(5);
    const std::vector<long long> shown = rowIds();
    ASSERT_FALSE(shown.empty());
    ASSERT_NO_FATAL_FAILURE(expectWholeAndBare(row(shown.front()), "the first asset row"));
    ASSERT_NO_FATAL_FAILURE(expectWholeAndBare(player(), "the player"));
    driver().screenshot("assets-with-settings-" + size);
    Geometry::expectNoCrossing(driver());
  }

  ASSERT_TRUE(driver().resizeWindow(1080, 480));
  driver().click(driver().byId("backToProducts"));
  ASSERT_TRUE(driver().waitUntil("the products", [&] { return driver().byId("productList").isValid(); }));
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));
  const Element grid = driver().byId("productList");
  ASSERT_TRUE(driver().waitUntil("the first row built", [&] {
    const std::vector<Element> cards = ProgramDriver::children(grid);
    return !cards.empty() && ProgramDriver::byId("productInfo", cards.front()).isValid();
  }));
  driver().frames(5);
  ASSERT_NO_FATAL_FAILURE(expectWholeAndBare(ProgramDriver::children(grid).front(), "the first product row"));
  driver().screenshot("products-with-settings");
  Geometry::expectNoCrossing(driver());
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

// The rows of the list layout at the minimum size and larger, without the task side bar and with
// it, in every sort, for each state a row shows (installed, update available, a running task, a
// failed task, not installed): the columns a row shows stand at the same places in every row
// whose name has room to spare; every row shows its state whole, a row with no state gives that
// room to its name; a row with a version shows it whole, in its column or under the name; the
// column of the sort key shows in every row; and no name is cut while its row leaves more than a
// gap's room beyond a column's text. The buttons stay inside their column, every row ends left
// of the list's vertical scroll bar, the top bar is no wider than the rows, and a row scrolled
// under the top bar shows up to the list's top edge.
TEST_F(UiMinimumSizeTest, ListRowsGiveTheNameTheFreeRoomAndKeepStateVersionAndSortKeyInEverySort) {
  // The first five by name: Cathedral Drums (Brush Kit renamed below), Celesta Box, Electric
  // Piano, Fretless Bass, Grand Piano.
  constexpr long long kInstalled = 509;
  constexpr long long kUpdatable = 504;
  constexpr long long kActive = 502;  // its large archive crawls in until the test ends
  constexpr long long kFailed = 507;  // its archive's address answers 404
  constexpr long long kNotInstalled = 501;
  // The widest stretch of a row that may stay empty beside a cut name: the distance between two
  // columns (16), and rounding.
  constexpr float kGapRoom = 20;
  struct Row {
    long long id;
    const char* what;
    const char* state;    // the state column's text, "" for none
    const char* version;  // the version the row shows, nullptr where not checked
  };
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({kActive}, "/crawl/", [&](CloudScenario& scenario) {
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kFailed + 7000) + "/download")] =
        CloudScenario::answer({{"url", m_nginx.url("/files/missing.zip")}, {"size", 1000}, {"checksum", "not checked"}});
  }));
  // A name as long as the longest the store's catalog has, and one that no row of these sizes
  // holds whole.
  ASSERT_TRUE(driver().storage().patch<app::model::ProductVariant>(
      product(kInstalled), [](app::model::ProductVariant& variant) { variant.productName = "Cathedral Drums"; }));
  ASSERT_TRUE(driver().storage().patch<app::model::ProductVariant>(product(kUpdatable), [](app::model::ProductVariant& variant) {
    variant.productName = "Celesta Box: The Complete Orchestral Collection of Bells, Chimes, Mallets and Gongs";
  }));
  for (const long long id : {kInstalled, kUpdatable}) {
    request(id, Events::DownloadProductEvent{});
    ASSERT_TRUE(driver().waitUntil("the product installed", [&] {
      return has<app::model::ProductInstalledTag>(product(id));
    }, std::chrono::seconds(60))) << id;
  }
  ASSERT_NO_FATAL_FAILURE(offerSecondVersion(kUpdatable));
  ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
      driver().dataRoot(), [](app::model::ProductListViewState& view) { view.textFilter.clear(); }));
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));

  const std::vector<std::string> columns = {"productName", "productBrand", "productVersion",
                                            "productSize", "productDate",  "productState"};
  const auto inView = [&](const Element& card) {
    return card.isValid() && card.displayed() && ProgramDriver::byId("productInfo", card).isValid() &&
           Geometry::inside(ProgramDriver::rect(card), ProgramDriver::rect(grid().parent()));
  };
  // Whether a text element's line is wider than the room it has: it is drawn cut, with "…".
  const auto cut = [](const Element& text) {
    const fyrne::gfx::TextLayout* layout = fyrne::gui::detail::ElementImpl::getState<fyrne::gfx::TextLayout>(text);
    return layout == nullptr || layout->lastBounds().wh.x > layout->maxWidth() + 0.5f;
  };
  // The stretch of x a displayed element draws on: a text its line (left-aligned), else its box.
  const auto drawn = [](const Element& element) -> std::optional<std::pair<float, float>> {
    const Rect box = ProgramDriver::rect(element);
    if (element.tag() != "text") {
      return std::pair{box.xy.x, box.xy.x + box.wh.x};
    }
    const fyrne::gfx::TextLayout* layout = fyrne::gui::detail::ElementImpl::getState<fyrne::gfx::TextLayout>(element);
    if (ProgramDriver::text(element).empty() || layout == nullptr) {
      return std::nullopt;
    }
    return std::pair{box.xy.x, box.xy.x + std::min(box.wh.x, layout->lastBounds().wh.x)};
  };
  // The widest stretch that nothing is drawn on, from the name's end to the row's last button.
  const auto emptiestBesideName = [&](const Element& card) {
    std::vector<std::pair<float, float>> shown;
    for (const std::string& column : columns) {
      const Element part = ProgramDriver::byId(column, card);
      if (column != "productName" && part.displayed()) {
        if (const auto stretch = drawn(part)) {
          shown.push_back(*stretch);
        }
      }
    }
    for (const Element& button : ProgramDriver::children(ProgramDriver::byId("productActions", card))) {
      if (button.displayed()) {
        shown.push_back(*drawn(button));
      }
    }
    std::sort(shown.begin(), shown.end());
    const Rect name = ProgramDriver::rect(ProgramDriver::byId("productName", card));
    float end = name.xy.x + name.wh.x;
    float widest = 0;
    for (const auto& [from, to] : shown) {
      widest = std::max(widest, from - end);
      end = std::max(end, to);
    }
    return widest;
  };
  // Whether the text's box shows something other than the row's fill: its line is drawn.
  const auto inked = [&](const Element& text, const Element& card) {
    const std::optional<std::uint32_t> fill = ProgramDriver::fillColor(card);
    const Rect box = ProgramDriver::rect(text);
    for (int x = static_cast<int>(box.xy.x) + 1; fill && x < static_cast<int>(box.xy.x + box.wh.x); ++x) {
      const std::optional<std::uint32_t> shown = driver().pixel(x, static_cast<int>(box.xy.y + box.wh.y * 0.5f));
      if (shown && *shown != *fill) {
        return true;
      }
    }
    return false;
  };
  // The rows checked whose name was cut: the long name is, at these sizes.
  int cutNames = 0;
  // Where a row's columns showed, and whether its name had room to spare (more than its measure
  // and the pixel grid round by): only then are its columns bound to their places.
  struct Placed {
    std::map<std::string, Rect> columns;
    bool nameHasRoom = false;
  };
  // The row of `row` brought into view by the wheel and checked; what its columns showed where.
  const auto expectRow = [&](const Row& row, std::optional<app::ProductListSortBy> key) {
    Placed placed;
    const Element card = driver().byId(cardId(row.id));
    // The wheel over the list turned towards a displayed row; else down, and up from the end,
    // where the list stays put.
    const Element scroller = Geometry::scrollBoxAround(grid());
    float direction = -1.0f;
    std::string last;
    int still = 0;
    EXPECT_TRUE(driver().waitUntil(std::string("the row ") + row.what + " built and in view", [&] {
      if (inView(card)) {
        return true;
      }
      const Rect list = ProgramDriver::rect(grid().parent());
      // Where the rows in view stand: the same after a turn at an end.
      std::string shown;
      for (const Element& other : ProgramDriver::children(grid())) {
        if (inView(other)) {
          shown += std::string(other.id()) + "@" + std::to_string(ProgramDriver::rect(other).xy.y) + " ";
        }
      }
      if (card.displayed() && ProgramDriver::rect(card).wh.y > 0.0f) {
        direction = ProgramDriver::rect(card).xy.y < list.xy.y ? 1.0f : -1.0f;
      } else if (shown == last && ++still >= 3) {
        direction = -direction;
        still = 0;
      } else if (shown != last) {
        still = 0;
      }
      last = shown;
      driver().scroll(scroller, direction);
      driver().frames(3);
      return false;
    }, std::chrono::seconds(20))) << Geometry::describe(ProgramDriver::rect(card));
    driver().frames(3);
    const Element state = ProgramDriver::byId("productState", card);
    EXPECT_TRUE(driver().waitUntil(std::string("the state of the row ") + row.what, [&] {
      return ProgramDriver::text(state) == row.state;
    })) << ProgramDriver::text(state);
    if (*row.state != '\0') {
      EXPECT_TRUE(state.displayed() && !cut(state)) << "the state of the row " << row.what << " does not show whole";
    } else {
      EXPECT_FALSE(state.displayed()) << "the empty state column of the row " << row.what << " takes room";
    }
    if (row.version != nullptr) {
      Element version = ProgramDriver::byId("productVersion", card);
      if (!version.displayed()) {
        version = ProgramDriver::byId("productVersionLine", card);
      }
      EXPECT_TRUE(version.displayed() && ProgramDriver::text(version) == row.version && !cut(version) && inked(version, card))
          << "the row " << row.what << " shows its version \"" << row.version << "\" not whole: \""
          << ProgramDriver::text(version) << "\"";
    }
    for (const auto& [sortBy, column] : {std::pair{app::ProductListSortBy::kReleaseDate, "productDate"},
                                         std::pair{app::ProductListSortBy::kFileSize, "productSize"},
                                         std::pair{app::ProductListSortBy::kBrand, "productBrand"}}) {
      const Element part = ProgramDriver::byId(column, card);
      EXPECT_TRUE(key != sortBy || (part.displayed() && !ProgramDriver::text(part).empty() && inked(part, card)))
          << "the row " << row.what << " does not show the sort key's column " << column;
    }
    const Element name = ProgramDriver::byId("productName", card);
    if (const auto line = drawn(name)) {
      placed.nameHasRoom = ProgramDriver::rect(name).wh.x - (line->second - line->first) > 2.0f;
    }
    if (cut(name)) {
      ++cutNames;
      const float emptiest = emptiestBesideName(card);
      EXPECT_LE(emptiest, kGapRoom) << "the name \"" << ProgramDriver::text(name) << "\" of the row " << row.what
                                     << " is cut at " << ProgramDriver::rect(name).wh.x << " px beside " << emptiest
                                     << " px of nothing";
    }
    const Element buttons = ProgramDriver::byId("productActions", card);
    for (const Element& button : ProgramDriver::children(buttons)) {
      EXPECT_TRUE(!button.displayed() || Geometry::inside(ProgramDriver::rect(button), ProgramDriver::rect(buttons)))
          << Geometry::describe(button) << " " << Geometry::describe(ProgramDriver::rect(button))
          << " outside the buttons' column " << Geometry::describe(ProgramDriver::rect(buttons)) << " of the row " << row.what;
    }
    for (const std::string& column : columns) {
      const Element part = ProgramDriver::byId(column, card);
      if (part.displayed()) {
        const Rect box = ProgramDriver::rect(part);
        EXPECT_TRUE(Geometry::inside(box, ProgramDriver::rect(card))) << row.what << " " << column << " " << Geometry::describe(box);
        placed.columns.emplace(column, box);
      }
    }
    return placed;
  };
  // Every column but the name's and the state's shows in all the rows or in none, each text as
  // wide as it is, starting at the same x in the rows whose name has room to spare; the state, in
  // the rows that have one, ending at the same x in those rows.
  const auto expectColumnsInLine = [&](const std::vector<Row>& rows, const std::vector<Placed>& placed) {
    EXPECT_GE(std::count_if(placed.begin(), placed.end(), [](const Placed& row) { return row.nameHasRoom; }), 2)
        << "fewer than two rows in view whose columns are bound to their places";
    for (const std::string& column : columns) {
      std::optional<Rect> first;
      std::vector<std::string> shownIn;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto at = placed[i].columns.find(column);
        if (at == placed[i].columns.end()) {
          continue;
        }
        shownIn.emplace_back(rows[i].what);
        if (column == "productName" || !placed[i].nameHasRoom) {
          continue;
        }
        if (!first) {
          first = at->second;
        }
        if (column == "productState") {
          EXPECT_NEAR(at->second.xy.x + at->second.wh.x, first->xy.x + first->wh.x, 0.5f)
              << column << " of the row " << rows[i].what;
          continue;
        }
        EXPECT_NEAR(at->second.xy.x, first->xy.x, 0.5f) << column << " of the row " << rows[i].what;
      }
      if (column != "productState") {
        EXPECT_TRUE(shownIn.empty() || shownIn.size() == rows.size())
            << column << " shows only in " << ::testing::PrintToString(shownIn);
      }
    }
  };
  // The rows in view end left of the list's vertical scroll bar, which a list longer than the
  // window shows, and the top bar's parts stand between the rows' edges.
  const auto expectRowsBesideBarAndTopBar = [&](const std::vector<Row>& rows, bool barWanted) {
    // The scroll box's children: the wrapper of the list, the vertical bar, the horizontal bar.
    const Element scrollBar = ProgramDriver::children(Geometry::scrollBoxAround(grid())).at(1);
    EXPECT_TRUE(!barWanted || scrollBar.displayed()) << "the list shows no vertical scroll bar";
    std::optional<Rect> any;
    for (const Row& row : rows) {
      const Rect box = ProgramDriver::rect(driver().byId(cardId(row.id)));
      any = box;
      EXPECT_TRUE(!scrollBar.displayed() || box.xy.x + box.wh.x <= ProgramDriver::rect(scrollBar).xy.x + 0.5f)
          << "the row " << row.what << " " << Geometry::describe(box) << " runs under the scroll bar "
          << Geometry::describe(ProgramDriver::rect(scrollBar));
    }
    ASSERT_TRUE(any);
    for (const Element& part : ProgramDriver::children(driver().byId("listTopBar"))) {
      const Rect box = ProgramDriver::rect(part);
      EXPECT_TRUE(!part.displayed() || (box.xy.x >= any->xy.x - 0.5f && box.xy.x + box.wh.x <= any->xy.x + any->wh.x + 0.5f))
          << Geometry::describe(part) << " " << Geometry::describe(box) << " of the top bar passes the rows "
          << Geometry::describe(*any);
    }
  };
  // The wheel turns the list until a row lies across the list's top edge, under the top bar: it
  // shows up to that edge, its fill drawn on the first line below it. A screenshot for `what`.
  const auto expectRowAcrossTheTopEdge = [&](const std::string& what) {
    const Element scroller = Geometry::scrollBoxAround(grid());
    const float top = ProgramDriver::rect(scroller.parent()).xy.y;
    // Clear of the row's rounded corners.
    constexpr float kInside = 8;
    Element across;
    float turn = -0.7f;
    ASSERT_TRUE(driver().waitUntil("a row across the list's top edge", [&] {
      for (const Element& card : ProgramDriver::children(grid())) {
        const Rect box = ProgramDriver::rect(card);
        if (card.displayed() && box.xy.y < top - kInside && box.xy.y + box.wh.y > top + kInside) {
          across = card;
          return true;
        }
      }
      const float offset = grid().getScrollOffset().y;
      driver().scroll(scroller, turn);
      driver().frames(3);
      if (grid().getScrollOffset().y == offset) {
        turn = -turn;
      }
      return false;
    }));
    driver().frames(2);
    const Rect box = ProgramDriver::rect(across);
    const std::optional<Rect> visible = Geometry::visibleRect(driver(), across, Geometry::windowRect(driver()));
    EXPECT_TRUE(visible && visible->xy.y <= top + 0.5f)
        << across.id() << " " << Geometry::describe(box) << " shows from " << (visible ? visible->xy.y : -1.0f)
        << ", the list's top edge at " << top;
    const std::optional<std::uint32_t> fill = ProgramDriver::fillColor(across);
    const std::optional<std::uint32_t> shown =
        driver().pixel(static_cast<int>(box.xy.x + box.wh.x - kInside), static_cast<int>(top) + 1);
    EXPECT_TRUE(fill && shown == fill) << across.id() << " is not drawn on the first line below the list's top edge";
    if (!what.empty()) {
      driver().screenshot("row-across-the-top-edge-" + what);
    }
  };
  // The rows in view at each size, in each sort: by name, date, size and brand, each way; every
  // row of `rows` comes into view in one sort or another.
  const std::vector<CatalogScenario::Product> catalog = CatalogScenario::products();
  const auto expectEverySort = [&](const std::vector<Row>& rows, const std::string& bar) {
    std::set<long long> checked;
    for (const auto& [width, height] : {std::pair{1080, 480}, std::pair{1200, 700}, std::pair{1920, 1080}}) {
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      ASSERT_TRUE(driver().resizeWindow(width, height));
      for (const app::ProductListSortBy key : {app::ProductListSortBy::kName, app::ProductListSortBy::kReleaseDate,
                                               app::ProductListSortBy::kFileSize, app::ProductListSortBy::kBrand}) {
        for (const app::ListSortOrder order : {app::ListSortOrder::kAsc, app::ListSortOrder::kDesc}) {
          const std::string sort = std::to_string(static_cast<int>(key)) +
                                   (order == app::ListSortOrder::kAsc ? "-ascending" : "-descending");
          SCOPED_TRACE(size + " " + bar + ", sort " + sort);
          ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
              driver().dataRoot(), [&](app::model::ProductListViewState& view) {
                view.sortBy = key;
                view.sortOrder = order;
              }));
          driver().frames(10);
          // The rows in view: those of `rows` as they say, the others not installed, without a
          // state, with the catalog's version.
          std::vector<Row> shown;
          ASSERT_TRUE(driver().waitUntil("three rows in view", [&] {
            shown.clear();
            for (const Element& card : ProgramDriver::children(grid())) {
              if (!inView(card)) {
                continue;
              }
              const auto known = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return cardId(row.id) == card.id(); });
              const auto listed = std::find_if(catalog.begin(), catalog.end(), [&](const CatalogScenario::Product& product) {
                return cardId(product.variantId) == card.id();
              });
              if (known != rows.end()) {
                shown.push_back(*known);
              } else if (listed != catalog.end()) {
                shown.push_back({listed->variantId, listed->name.c_str(), "", listed->version.c_str()});
              }
            }
            return shown.size() >= 3;
          })) << "in view " << shown.size() << " of " << ProgramDriver::children(grid()).size() << " in "
              << Geometry::describe(ProgramDriver::rect(grid().parent())) << ", the first "
              << Geometry::describe(ProgramDriver::rect(ProgramDriver::children(grid()).front()));
          std::vector<Placed> placed;
          for (const Row& row : shown) {
            placed.push_back(expectRow(row, key));
            checked.insert(row.id);
          }
          ASSERT_NO_FATAL_FAILURE(expectColumnsInLine(shown, placed));
          // A window of 1920 x 1080 shows every row without scrolling.
          ASSERT_NO_FATAL_FAILURE(expectRowsBesideBarAndTopBar(shown, width != 1920));
          if (width != 1920 || key == app::ProductListSortBy::kName) {
            driver().screenshot("rows-" + size + "-" + bar + "-by-" + sort);
          }
          Geometry::expectNoCrossing(driver());
          if (width != 1920) {
            const bool first = key == app::ProductListSortBy::kName && order == app::ListSortOrder::kAsc;
            ASSERT_NO_FATAL_FAILURE(expectRowAcrossTheTopEdge(first ? size + "-" + bar : ""));
          }
        }
      }
    }
    for (const Row& row : rows) {
      EXPECT_TRUE(checked.contains(row.id)) << "the row " << row.what << " was never in view";
    }
  };

  // Without the side bar: only the installed products have states.
  driver().click(driver().byId("clearCompletedTasks"));
  ASSERT_TRUE(driver().waitUntil("the side bar closed", [&] { return sideBarWidth() == 0.0f; }));
  ASSERT_NO_FATAL_FAILURE(expectEverySort({{kInstalled, "installed", "Installed", "4.0.0"},
                                           {kUpdatable, "update available", "Update available", "1.2.3 \xE2\x86\x92 2.0.0"},
                                           {kActive, "not installed", "", "2.0.1"},
                                           {kFailed, "not installed either", "", nullptr}},
                                          "without-side-bar"));

  // With the side bar: a task runs and another has failed.
  ASSERT_TRUE(driver().resizeWindow(1080, 480));
  for (const auto& [id, phase] : {std::pair{kActive, app::ProductTaskPhase::kActive},
                                  std::pair{kFailed, app::ProductTaskPhase::kError}}) {
    request(id, Events::DownloadProductEvent{});
    ASSERT_TRUE(driver().waitUntil("the task in its phase", [&] {
      const std::optional<app::model::ProductTask> held = task(id);
      return held && held->phase == phase;
    })) << id;
  }
  ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
      driver().dataRoot(), [](app::model::ProductListViewState& view) { view.textFilter.clear(); }));
  ASSERT_TRUE(sideBarWidth() > 0.0f);
  ASSERT_NO_FATAL_FAILURE(expectEverySort({{kInstalled, "installed", "Installed", "4.0.0"},
                                           {kUpdatable, "update available", "Update available", "1.2.3 \xE2\x86\x92 2.0.0"},
                                           {kActive, "task running", "Active", nullptr},
                                           {kFailed, "task failed", "Error", nullptr},
                                           {kNotInstalled, "not installed", "", "1.4.0"}},
                                          "with-side-bar"));
  const std::optional<app::model::ProductTask> held = task(kActive);
  EXPECT_TRUE(held && held->phase == app::ProductTaskPhase::kActive) << "the task ended before its row was checked";
  EXPECT_GT(cutNames, 0) << "no row with a cut name was measured";

  // Sorted by release date through the sort pop-up, at the minimum size with the side bar open.
  ASSERT_TRUE(driver().resizeWindow(1080, 480));
  ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
      driver().dataRoot(), [](app::model::ProductListViewState& view) {
        view.sortBy = app::ProductListSortBy::kName;
        view.sortOrder = app::ListSortOrder::kAsc;
      }));
  driver().click(driver().byId("sortButton"));
  ASSERT_TRUE(driver().waitUntil("the sort pop-up", [&] { return driver().byId("sortMenu").isValid(); }));
  driver().click(part("sortMenu", "sortItem-1"));
  ASSERT_TRUE(waitForIdText("sortButton", "sort by: Release Date"));
  // Grand Piano, released first, leads.
  ASSERT_TRUE(driver().waitUntil("the rows by release date", [&] {
    const std::vector<Element> children = ProgramDriver::children(grid());
    return !children.empty() && children.front().hasId() && children.front().id() == cardId(kNotInstalled);
  }));
  driver().frames(5);
  ASSERT_TRUE(driver().waitUntil("the leading row in view", [&] {
    if (inView(driver().byId(cardId(kNotInstalled)))) {
      return true;
    }
    driver().scroll(grid(), 1.0f);
    driver().frames(3);
    return false;
  }));
  // The leading row gets a link to the store too: its buttons stay inside their column, and the
  // column keeps clear of the others.
  ASSERT_TRUE(driver().assign(product(kNotInstalled), app::model::ProductPartnerUrl{"https://store.example/grand-piano"}));
  const Element linked = driver().byId(cardId(kNotInstalled));
  const Element actions = ProgramDriver::byId("productActions", linked);
  ASSERT_TRUE(driver().waitUntil("the store button", [&] {
    return ProgramDriver::byId("productStoreButton", linked).displayed();
  }));
  driver().frames(5);
  for (const Element& button : ProgramDriver::children(actions)) {
    EXPECT_TRUE(!button.displayed() || Geometry::inside(ProgramDriver::rect(button), ProgramDriver::rect(actions)))
        << Geometry::describe(button) << " " << Geometry::describe(ProgramDriver::rect(button))
        << " outside the buttons' column " << Geometry::describe(ProgramDriver::rect(actions));
  }
  const Rect info = ProgramDriver::rect(ProgramDriver::byId("productInfo", linked));
  EXPECT_LE(Geometry::intersect(info, ProgramDriver::rect(actions)).wh.x, 0.5f)
      << "the columns " << Geometry::describe(info) << " and the buttons " << Geometry::describe(ProgramDriver::rect(actions));
  driver().screenshot("row-with-store-link-1080x480");
  Geometry::expectNoCrossing(driver());
}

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
  const std::optional<Rect> shownButtons = Geometry::visibleRect(driver(), buttons, Geometry::windowRect(driver()));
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
  Geometry::expectNoCrossing(driver());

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
  const std::optional<Rect> visible = Geometry::visibleRect(driver(), field, Geometry::windowRect(driver()));
  ASSERT_TRUE(visible.has_value());
  EXPECT_TRUE(Geometry::inside(*visible, fieldBox)) << Geometry::describe(*visible) << " in " << Geometry::describe(fieldBox);
  const Rect text = ProgramDriver::rect(field);
  EXPECT_GT(text.wh.x, fieldBox.wh.x) << "the text is not longer than the field";
  // The end of the text, where the caret stands, keeps the field's padding from its border.
  constexpr float padding = 10;  // the style's "inputPaddingX"
  EXPECT_TRUE(text.xy.x + text.wh.x <= fieldBox.xy.x + fieldBox.wh.x - padding + 0.5f && text.xy.x < fieldBox.xy.x)
      << "the end of the text (the caret) is not inside the padding: text " << Geometry::describe(text) << ", field "
      << Geometry::describe(fieldBox) << ", padding " << padding;
  // The start, scrolled out of view, is cut at the padding, not at the border.
  EXPECT_GE(visible->xy.x, fieldBox.xy.x + padding - 0.5f) << "the text shows from " << Geometry::describe(*visible);
  driver().screenshot("long-search");
  Geometry::expectNoCrossing(driver());
  search("");
  ASSERT_TRUE(driver().waitUntil("the search emptied", [&] { return ownListState() && ownListState()->textFilter.empty(); }));

  // The settings panel and the side bar together, at the minimum and at full size: the product
  // list keeps at least a card's width and a row's height, and the settings page scrolls.
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));
  driver().click(driver().byId("settingsButton"));
  ASSERT_TRUE(driver().waitUntil("the settings panel open", [&] {
    const Element panel = driver().byId("settingsPanel");
    return panel.isValid() && ProgramDriver::rect(panel).wh.y == Geometry::openSettingsHeight(driver());
  }));
  driver().frames(5);
  const std::optional<Rect> list = Geometry::visibleRect(driver(), grid(), Geometry::windowRect(driver()));
  ASSERT_TRUE(list.has_value());
  EXPECT_GE(list->wh.x, 264.0f) << "the list " << Geometry::describe(*list);
  EXPECT_GE(list->wh.y, 54.0f) << "the list " << Geometry::describe(*list);
  const Element firstRow = ProgramDriver::children(grid()).front();
  const std::optional<Rect> shownRow = Geometry::visibleRect(driver(), firstRow, Geometry::windowRect(driver()));
  ASSERT_TRUE(shownRow.has_value());
  EXPECT_NEAR(shownRow->wh.y, ProgramDriver::rect(firstRow).wh.y, 0.5f) << "the first row is cut: "
                                                                        << Geometry::describe(*shownRow);
  // The page's last control comes into view by the wheel over the page.
  const Element lastSetting = driver().byText("Always customize Location");
  ASSERT_TRUE(lastSetting.isValid());
  const Element page = Geometry::scrollBoxAround(lastSetting);
  ASSERT_TRUE(page.isValid());
  ASSERT_TRUE(driver().waitUntil("the last setting in view", [&] {
    const std::optional<Rect> shown = Geometry::visibleRect(driver(), lastSetting, Geometry::windowRect(driver()));
    if (shown && shown->wh.y >= ProgramDriver::rect(lastSetting).wh.y - 0.5f) {
      return true;
    }
    driver().scroll(page, -1);
    driver().frames(3);
    return false;
  }, std::chrono::seconds(10)));
  driver().screenshot("settings-and-side-bar-1080x480");
  Geometry::expectNoCrossing(driver());

  ASSERT_TRUE(driver().resizeWindow(1920, 1080));
  EXPECT_EQ(ProgramDriver::rect(driver().byId("settingsPanel")).wh.y, 272.0f) << "the panel's whole height";
  driver().screenshot("settings-and-side-bar-1920x1080");
  Geometry::expectNoCrossing(driver());
}

// More tasks than the side bar has room for at the minimum size: its list scrolls, the wheel
// brings the lowest row wholly into view, and no row crosses another.
TEST_F(UiMinimumSizeTest, TheTaskSideBarScrollsToItsSeventhTask) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const std::vector<long long> ids = {501, 502, 503, 504, 505, 506, 507};
  ASSERT_NO_FATAL_FAILURE(installThroughCards(ids));
  driver().frames(5);
  const Element list = driver().byId("taskList");
  ASSERT_TRUE(list.isValid());
  // What of the list's scroll box shows, in the side bar.
  const std::optional<Rect> shownView = Geometry::visibleRect(driver(), list.parent(), Geometry::windowRect(driver()));
  ASSERT_TRUE(shownView && !Geometry::empty(*shownView));
  const Rect view = *shownView;
  // The lowest row, and the rows' extent beyond the list's room.
  Element lowest;
  for (const long long id : ids) {
    if (!lowest.isValid() || ProgramDriver::rect(row(id)).xy.y > ProgramDriver::rect(lowest).xy.y) {
      lowest = row(id);
    }
  }
  const Rect lowestBox = ProgramDriver::rect(lowest);
  ASSERT_GT(lowestBox.xy.y + lowestBox.wh.y, view.xy.y + view.wh.y) << "seven rows fit: nothing to scroll";
  driver().screenshot("seven-tasks");
  ASSERT_TRUE(driver().waitUntil("the lowest row wholly in view", [&] {
    const std::optional<Rect> shown = Geometry::visibleRect(driver(), lowest, Geometry::windowRect(driver()));
    if (shown && shown->wh.y >= ProgramDriver::rect(lowest).wh.y - 0.5f && Geometry::inside(*shown, view)) {
      return true;
    }
    driver().scroll(list, -1);
    driver().frames(3);
    return false;
  }, std::chrono::seconds(10))) << Geometry::describe(ProgramDriver::rect(lowest)) << " in " << Geometry::describe(view);
  driver().screenshot("seven-tasks-scrolled");
  Geometry::expectNoCrossing(driver());
}

// The download dialog at the minimum size with a product name of 150 characters: the title wraps
// inside the dialog, two lines at most, the second ending in "…"; every text of the dialog lies
// inside it, the dialog inside the window, and nothing crosses. With a problem's text below the
// destination, the dialog still fits the window, and the wheel brings the text's last line into view.
TEST_F(UiMinimumSizeTest, TheDownloadDialogWrapsALongNameInItsTitleAndKeepsItsTextsInside) {
  constexpr long long id = 503;
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  // Installed first, without a dialog: a destination inside it is a problem of the next download.
  request(501, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the first product installed", [&] {
    return has<app::model::ProductInstalledTag>(product(501));
  }, std::chrono::seconds(60)));
  std::string name;
  while (name.size() < 150) {
    name += "Cathedral Tape Organ ";
  }
  name.resize(150);
  ASSERT_TRUE(driver().storage().patch<app::model::ProductVariant>(
      product(id), [&](app::model::ProductVariant& variant) { variant.productName = name; }));
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  request(id, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForElement("downloadDialog"));
  driver().frames(5);
  const Element box = ProgramDriver::children(driver().byId("downloadDialog")).front();
  const Rect dialog = ProgramDriver::rect(box);
  EXPECT_TRUE(Geometry::inside(dialog, Geometry::windowRect(driver()))) << Geometry::describe(dialog);

  const Element title = inside(box, "popupTitle");
  ASSERT_TRUE(title.isValid());
  EXPECT_EQ(ProgramDriver::text(title), "Download " + name + " Standard");
  // What the title shows: its layout's lines.
  fyrne::gfx::TextLayout* layout = fyrne::gui::detail::ElementImpl::getState<fyrne::gfx::TextLayout>(title);
  ASSERT_NE(layout, nullptr);
  const Rect titleBox = ProgramDriver::rect(title);
  EXPECT_EQ(layout->lines().size(), 2u) << layout->text();
  EXPECT_TRUE(layout->text().ends_with("\xE2\x80\xA6")) << layout->text();
  EXPECT_NEAR(titleBox.wh.y, 2 * layout->lineHeight(), 1.0f) << Geometry::describe(titleBox);
  EXPECT_LE(layout->bounds().wh.x, titleBox.wh.x + 0.5f) << "a line wider than the title";
  EXPECT_TRUE(Geometry::inside(titleBox, dialog)) << Geometry::describe(titleBox);

  std::vector<std::string> outside;
  ProgramDriver::visitDisplayed(box, [&](const Element& element) {
    if (element.tag() == "text" && !ProgramDriver::text(element).empty() &&
        !Geometry::inside(ProgramDriver::rect(element), dialog)) {
      outside.push_back(Geometry::describe(element) + " " + Geometry::describe(ProgramDriver::rect(element)));
    }
  });
  EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
  Geometry::expectNoCrossing(driver());
  driver().screenshot("long-name-dialog");

  // Two problems: the destination lies inside another product, and the disk is short of room.
  fyrne::platform::setVolumeFreeSpaceForTesting(contentFolder().string(), 1000);
  driver().answerNextDialog(std::vector<std::string>{installPathOf(product(501))});
  driver().click(inside(box, "browseButton"));
  ASSERT_TRUE(driver().waitUntil("the second problem's text", [&] {
    return driver().byText("Insufficient space for content files", box).isValid();
  })) << textsOf(box);
  Element hint;
  ASSERT_TRUE(driver().waitUntil("the problem's text", [&] {
    hint = driver().byText("Another product is already using the destination folder: Northwind Audio - Grand Piano Standard",
                           box);
    return hint.isValid();
  })) << textsOf(box);
  driver().frames(5);
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(box), Geometry::windowRect(driver())))
      << Geometry::describe(ProgramDriver::rect(box));
  const Element confirm = inside(box, "popupConfirm");
  const std::optional<Rect> shownConfirm = Geometry::visibleRect(driver(), confirm, Geometry::windowRect(driver()));
  EXPECT_TRUE(shownConfirm && shownConfirm->wh.y >= ProgramDriver::rect(confirm).wh.y - 0.5f) << "the buttons are cut";
  EXPECT_TRUE(driver().waitUntil("the problem's last line in view", [&] {
    const std::optional<Rect> shown = Geometry::visibleRect(driver(), hint, Geometry::windowRect(driver()));
    if (shown && shown->wh.y >= ProgramDriver::rect(hint).wh.y - 0.5f) {
      return true;
    }
    driver().scroll(Geometry::scrollBoxAround(hint), -1);
    driver().frames(3);
    return false;
  }, std::chrono::seconds(10))) << Geometry::describe(ProgramDriver::rect(hint));
  Geometry::expectNoCrossing(driver());
  driver().screenshot("long-name-dialog-with-a-problem");
  driver().pressKey(SDLK_ESCAPE);
  ASSERT_TRUE(waitForGone("downloadDialog"));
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
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(box), Geometry::windowRect(driver())));
  driver().screenshot("found-long-path");
  Geometry::expectNoCrossing(driver());
}

// A search text far longer than the field, typed at the minimum size, with the field narrowed
// and widened by resizing the window (with the task side bar open its width follows the top
// bar's room): at every size the caret blinks at the text's end inside the field's padding, and
// End keeps it there; after Home shows the start, End brings the end back.
TEST_F(UiMinimumSizeTest, ALongSearchKeepsTheCaretInViewWhileTheWindowIsResized) {
  constexpr long long kSlowId = 503;  // "Tape Organ": its download keeps the task side bar open
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({kSlowId}));
  request(kSlowId, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("the task side bar open", [&] { return sideBarWidth() == 240.0f; }));
  ASSERT_EQ(Geometry::windowRect(driver()).wh, (fyrne::gfx::Vector2<float>{1080, 480}));
  std::string longText;  // 300 characters
  for (int i = 0; i < 20; ++i) {
    longText += "cathedral drum ";
  }
  search(longText);
  ASSERT_TRUE(driver().waitUntil("the long search", [&] { return ownListState() && ownListState()->textFilter == longText; }));
  const Element searchField = driver().byId("searchField");
  const Element field = ProgramDriver::byId("field", searchField);
  ASSERT_TRUE(field.isValid());
  const std::optional<std::uint32_t> caretColor = ProgramDriver::colorProp(field, fyrne::gui::detail::kProp<"caretColor">);
  const std::optional<std::uint32_t> background = ProgramDriver::fillColor(searchField);
  ASSERT_TRUE(caretColor && background);
  constexpr float padding = 10;  // the style's "inputPaddingX"
  // How far a shown colour lies from another: the largest difference of a channel.
  const auto distance = [](std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (const int shift : {0, 8, 16}) {
      most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU)));
    }
    return most;
  };
  // The caret stands at the text's end (the field is the text's width and the caret's 1 point):
  // that end lies inside the padding, and the columns there show the caret's colour in one frame
  // and only the field's fill in another, as the caret blinks. The screenshot shows it on.
  const auto expectCaretAtTheEnd = [&](const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(driver().focused(), field) << "the field keeps the focus";
    Rect box;
    Rect text;
    float end = 0;
    const bool inside = driver().waitUntil("the end of the text inside the padding", [&] {
      box = ProgramDriver::rect(searchField);
      text = ProgramDriver::rect(field);
      end = text.xy.x + text.wh.x;
      return end - 1.0f >= box.xy.x + padding - 0.5f && end <= box.xy.x + box.wh.x - padding + 0.5f;
    }, std::chrono::seconds(5));
    ASSERT_TRUE(inside) << "the end of the text (the caret) is not inside the padding: text " << Geometry::describe(text)
                        << ", field " << Geometry::describe(box);
    EXPECT_GT(text.wh.x, box.wh.x) << "the text is not longer than the field";
    const int column = static_cast<int>(std::floor(end - 1.0f));
    const int middle = static_cast<int>(box.xy.y + box.wh.y * 0.5f);
    bool on = false;
    bool off = false;
    EXPECT_TRUE(driver().waitUntil("the caret blinking at the text's end", [&] {
      int nearest = 255;
      int farthest = 0;
      for (int x = column - 1; x <= column + 1; ++x) {
        for (int y = middle - 3; y <= middle + 3; ++y) {
          const std::optional<std::uint32_t> shown = driver().pixel(x, y);
          if (!shown) {
            return false;
          }
          nearest = std::min(nearest, distance(*shown, *caretColor));
          farthest = std::max(farthest, distance(*shown, *background));
        }
      }
      if (!on && nearest < 40) {
        on = true;
        driver().screenshot(step);
      }
      off = off || farthest < 16;
      return on && off;
    }, std::chrono::seconds(10))) << "seen on " << on << ", seen off " << off << " at x " << column;
  };
  ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd("long-search-1080x480"));
  const float narrow = ProgramDriver::rect(searchField).wh.x;
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1080, 480}, std::pair{1920, 1080}, std::pair{1200, 700}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_TRUE(driver().resizeWindow(width, height));
    if (width == 1920) {
      ASSERT_GT(ProgramDriver::rect(searchField).wh.x, narrow + 20.0f) << "the field is as wide as at 1080 x 480";
    }
    ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd("long-search-resized-to-" + size));
  }
  ASSERT_TRUE(driver().resizeWindow(1080, 480));
  ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd("long-search-back-at-1080x480"));
  driver().pressKey(SDLK_END);
  ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd("long-search-end-pressed"));
  driver().pressKey(SDLK_HOME);
  // The text starts where the box inside the border and the padding that scrolls it starts.
  ASSERT_TRUE(driver().waitUntil("the start of the text in view", [&] {
    return std::abs(ProgramDriver::rect(field).xy.x - ProgramDriver::rect(field.parent()).xy.x) <= 0.5f;
  })) << Geometry::describe(ProgramDriver::rect(field)) << " in " << Geometry::describe(ProgramDriver::rect(field.parent()));
  EXPECT_GE(ProgramDriver::rect(field).xy.x, ProgramDriver::rect(searchField).xy.x + padding);
  driver().screenshot("long-search-home-pressed");
  driver().pressKey(SDLK_END);
  ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd("long-search-end-after-home"));
  EXPECT_EQ(ownListState()->textFilter, longText);
  Geometry::expectNoCrossing(driver());
}

}  // namespace
}  // namespace qeth::program::testing
