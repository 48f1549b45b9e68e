// Products under their makers' own names (CatalogScenario::ownersNames(): Japanese by a Japanese
// maker, Arabic, Hebrew with digits, 150 characters) on the cards, in the list at 1080 x 480, in
// the download dialog and the task side bar, and Hebrew with an emoji typed into the search
// field: every glyph drawn is a glyph of its own (the window's pixels are no .notdef box), the
// Arabic words run right to left with "Standard" reading left to right beside them, and a
// shortened name stays inside its column.
#include <gtest/gtest.h>

#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "fyrne/Unicode.h"
#include "support/DrawnGlyphs.h"
#include "support/ElementGeometry.h"
#include "support/TasksEndToEndTest.h"
#include "support/WindowScreenshot.h"

namespace qeth::program::testing {
namespace {

namespace Events = app::gui::DoravinEvents;
using fyrne::gui::Element;
using Geometry = ElementGeometry;
using Rect = ElementGeometry::Rect;

class UiOwnersNamesTest : public TasksEndToEndTest {
protected:
  // Signs in with the catalog and the owners' names, each of those downloadable slowly (so that
  // its row stays in the side bar for a while).
  void signInWithOwnersNames() {
    CatalogScenario catalog;
    catalog.extraProducts = CatalogScenario::ownersNames();
    CloudScenario scenario = catalog.cloud();
    for (const CatalogScenario::Product& product : catalog.extraProducts) {
      const long long packageId = product.variantId + 7000;
      addPackage(scenario, product.variantId * 10, packageId, kLargeArchive, largeFiles(), false);
      serveSlowly(scenario, packageId, kLargeArchive);
    }
    ASSERT_NO_FATAL_FAILURE(signInWith(scenario));
    const std::size_t all = CatalogScenario::products().size() + catalog.extraProducts.size();
    ASSERT_TRUE(driver().waitUntil("every product in the own catalog", [&] {
      return childrenWith<app::model::ProductVariant>(driver().dataRoot()).size() == all;
    }));
  }

  // The glyphs the text element shows, as the window's pixels show them now.
  std::vector<DrawnGlyph> glyphsOf(const Element& text) {
    driver().frames(2);
    const std::optional<fyrne::gfx::Image> window = fyrne::gfx::testing::readWindowImage(driver().sdlWindow());
    EXPECT_TRUE(window.has_value());
    return window ? drawnGlyphs(text, *window) : std::vector<DrawnGlyph>{};
  }

  // Every glyph of the text element is a glyph of its own font, drawn (no .notdef box on the
  // window), and with `inside` inside the element's width.
  void expectOwnGlyphs(const Element& text, const std::string& what, bool inside = true) {
    ASSERT_TRUE(text.isValid()) << what;
    const std::string shown = ProgramDriver::text(text);
    const std::vector<DrawnGlyph> glyphs = glyphsOf(text);
    ASSERT_FALSE(glyphs.empty()) << what << ": nothing drawn";
    const Rect box = ProgramDriver::rect(text);
    const Rect window = ProgramDriver::rect(driver().root());
    for (const DrawnGlyph& glyph : glyphs) {
      const char32_t c =
          fyrne::unicode::decodeUtf8CodePoint(shown.data() + glyph.cluster, shown.data() + shown.size()).codePoint;
      if (fyrne::unicode::isWhiteSpace(c) || glyph.box.wh.x < 1.0F || !Geometry::inside(glyph.box, window)) {
        continue;  // nothing to see
      }
      SCOPED_TRACE(::testing::Message() << what << ", byte " << glyph.cluster << " of \"" << shown << "\"");
      EXPECT_NE(glyph.glyph, 0U);
      EXPECT_TRUE(glyph.inked);
      EXPECT_LT(glyph.notdefLikeness, 0.6F);
      if (!inside) {
        continue;
      }
      EXPECT_GE(glyph.box.xy.x, box.xy.x - 1.0F) << Geometry::describe(glyph.box) << " in " << Geometry::describe(box);
      EXPECT_LE(glyph.box.xy.x + glyph.box.wh.x, box.xy.x + box.wh.x + 1.0F)
          << Geometry::describe(glyph.box) << " in " << Geometry::describe(box);
    }
  }

  // The leftmost and rightmost x of the glyphs of the bytes [begin, end), and whether they stand
  // in logical order from left to right (1), from right to left (-1) or neither (0).
  struct Extent {
    float left = 1e9F;
    float right = -1e9F;
    int order = 0;
  };
  static Extent extentOf(const std::vector<DrawnGlyph>& glyphs, std::size_t begin, std::size_t end) {
    Extent extent;
    std::vector<float> xs;
    for (const DrawnGlyph& glyph : glyphs) {
      if (glyph.cluster >= begin && glyph.cluster < end && glyph.box.wh.x >= 1.0F) {
        xs.push_back(glyph.box.xy.x + glyph.box.wh.x * 0.5F);
        extent.left = std::min(extent.left, glyph.box.xy.x);
        extent.right = std::max(extent.right, glyph.box.xy.x + glyph.box.wh.x);
      }
    }
    extent.order = std::is_sorted(xs.begin(), xs.end()) ? 1 : std::is_sorted(xs.rbegin(), xs.rend()) ? -1 : 0;
    return extent;
  }

  static CatalogScenario::Product owned(long long variantId) {
    for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
      if (product.variantId == variantId) {
        return product;
      }
    }
    return {};
  }
};

TEST_F(UiOwnersNamesTest, EveryNameShowsWithGlyphsOfItsOwnInItsOwnDirection) {
  ASSERT_NO_FATAL_FAILURE(signInWithOwnersNames());
  const std::string arabic = owned(CatalogScenario::kArabicVariantId).name;
  const std::size_t space = arabic.find(' ');

  // The cards.
  for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
    ASSERT_NO_FATAL_FAILURE(showCard(product.variantId));
    const Element card = driver().byId(cardId(product.variantId));
    const Element name = inside(card, "productName");
    EXPECT_EQ(ProgramDriver::text(name), product.name + " Standard");
    expectOwnGlyphs(name, "the card's name");
    expectOwnGlyphs(inside(card, "productBrand"), "the card's brand");
    driver().screenshot("card-" + std::to_string(product.variantId));
  }
  // The Arabic card: the two words right to left, the first on the right, and "Standard" left of
  // them reading left to right.
  {
    ASSERT_NO_FATAL_FAILURE(showCard(CatalogScenario::kArabicVariantId));
    const std::vector<DrawnGlyph> glyphs =
        glyphsOf(inside(driver().byId(cardId(CatalogScenario::kArabicVariantId)), "productName"));
    const Extent first = extentOf(glyphs, 0, space);
    const Extent second = extentOf(glyphs, space + 1, arabic.size());
    const Extent standard = extentOf(glyphs, arabic.size() + 1, arabic.size() + 9);
    EXPECT_EQ(first.order, -1);
    EXPECT_EQ(second.order, -1);
    EXPECT_EQ(standard.order, 1);
    EXPECT_LT(second.right, first.left + 1.0F);
    EXPECT_LT(standard.right, second.left + 1.0F);
  }

  // Hebrew and an emoji typed into the search field.
  const std::string typed = "\u05EA\u05D5\u05E4\u05D9 \U0001F941";
  search(typed);
  ASSERT_TRUE(
      driver().waitUntil("the search typed", [&] { return ownListState() && ownListState()->textFilter == typed; }));
  expectOwnGlyphs(ProgramDriver::byId("field", driver().byId("searchField")), "the search field");
  driver().screenshot("search-hebrew-emoji");
  search("");
  ASSERT_TRUE(
      driver().waitUntil("the search emptied", [&] { return ownListState() && ownListState()->textFilter.empty(); }));

  // The list at 1080 x 480: each name inside its column, shortened where it must be.
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));
  ASSERT_TRUE(driver().waitUntil("rows", [&] {
    const auto size =
        ProgramDriver::prop<fyrne::gfx::Vector2<int>>(grid(), fyrne::gui::detail::kProp<"qeth.cardGrid.itemSize">);
    return size && size->y == 54;
  }));
  for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
    ASSERT_NO_FATAL_FAILURE(showCard(product.variantId));
    const Element row = driver().byId(cardId(product.variantId));
    expectOwnGlyphs(inside(row, "productName"), "the row's name");
    expectOwnGlyphs(inside(row, "productVersion"), "the row's version");
    driver().screenshot("row-" + std::to_string(product.variantId));
  }
  const std::vector<std::string> crossing =
      Geometry::crossingSiblings(driver(), {{0, 0}, ProgramDriver::rect(driver().root()).wh});
  EXPECT_TRUE(crossing.empty()) << crossing.size()
                                << " crossings, the first: " << (crossing.empty() ? "" : crossing[0]);

  // The download dialog's title and the task side bar's rows.
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
    request(product.variantId, Events::DownloadProductEvent{});
    ASSERT_TRUE(waitForElement("downloadDialog")) << product.name;
    const Element title = inside(driver().byId("downloadDialog"), "popupTitle");
    EXPECT_EQ(ProgramDriver::text(title), "Download " + product.name + " Standard");
    // Whether the title keeps to the dialog's width is the dialog's layout's business.
    expectOwnGlyphs(title, "the dialog's title", false);
    if (product.variantId == CatalogScenario::kArabicVariantId) {
      // A left-to-right title: "Download", the Arabic words right to left, then "Standard".
      const std::vector<DrawnGlyph> glyphs = glyphsOf(title);
      const std::size_t at = 9;  // after "Download "
      const Extent download = extentOf(glyphs, 0, 8);
      const Extent first = extentOf(glyphs, at, at + space);
      const Extent second = extentOf(glyphs, at + space + 1, at + arabic.size());
      const Extent standard = extentOf(glyphs, at + arabic.size() + 1, at + arabic.size() + 9);
      EXPECT_EQ(first.order, -1);
      EXPECT_EQ(standard.order, 1);
      EXPECT_LT(download.right, second.left + 1.0F);
      EXPECT_LT(second.right, first.left + 1.0F);
      EXPECT_LT(first.right, standard.left + 1.0F);
    }
    driver().screenshot("dialog-" + std::to_string(product.variantId));
    driver().click(inside(driver().byId("downloadDialog"), "popupConfirm"));
    ASSERT_TRUE(waitForGone("downloadDialog"));
  }
  ASSERT_TRUE(driver().waitUntil("the task side bar open", [&] { return sideBarWidth() == 240.0f; }));
  for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
    ASSERT_TRUE(driver().waitUntil("the row of " + product.name,
                                   [&] { return rowPart(product.variantId, "taskName").isValid(); }));
    expectOwnGlyphs(rowPart(product.variantId, "taskName"), "the side bar's row");
  }
  driver().screenshot("side-bar-1080x480");
  // The long Hebrew name is shortened in its row: its text from the right, the ellipsis at the
  // left end, all inside the row's name.
  {
    const Element name = rowPart(CatalogScenario::kHebrewVariantId, "taskName");
    const fyrne::gfx::TextLayout* layout = textLayoutOf(name);
    ASSERT_NE(layout, nullptr);
    ASSERT_FALSE(layout->lastBounds().wh.x <= layout->maxWidth()) << "the Hebrew name fits its row";
    const std::vector<DrawnGlyph> glyphs = glyphsOf(name);
    const Rect box = ProgramDriver::rect(name);
    float left = box.xy.x + box.wh.x;
    for (const DrawnGlyph& glyph : glyphs) {
      if (glyph.box.wh.x >= 1.0F) {
        left = std::min(left, glyph.box.xy.x);
      }
    }
    EXPECT_GT(left - box.xy.x, 4.0F) << "no room for the ellipsis at the left";
    const std::optional<fyrne::gfx::Image> window = fyrne::gfx::testing::readWindowImage(driver().sdlWindow());
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(TextInk(name, *window).in({box.xy, {left - box.xy.x - 1.0F, box.wh.y}})) << "no ellipsis at the left";
  }
  // With the side bar open the list is narrower: the names keep to their column.
  for (const CatalogScenario::Product& product : CatalogScenario::ownersNames()) {
    ASSERT_NO_FATAL_FAILURE(showCard(product.variantId));
    expectOwnGlyphs(inside(driver().byId(cardId(product.variantId)), "productName"),
                    "the row's name beside the side bar");
  }
  driver().screenshot("rows-beside-side-bar-1080x480");
  const std::vector<std::string> crossingWithSideBar =
      Geometry::crossingSiblings(driver(), {{0, 0}, ProgramDriver::rect(driver().root()).wh});
  EXPECT_TRUE(crossingWithSideBar.empty()) << crossingWithSideBar.size() << " crossings, the first: "
                                           << (crossingWithSideBar.empty() ? "" : crossingWithSideBar[0]);

  // At full size the same rows and names, for the record.
  SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
  SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
  ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] {
    const Rect root = ProgramDriver::rect(driver().root());
    return root.wh.x == 1920.0f && root.wh.y == 1080.0f;
  }));
  ASSERT_NO_FATAL_FAILURE(showCard(CatalogScenario::kLongNameVariantId));
  expectOwnGlyphs(inside(driver().byId(cardId(CatalogScenario::kLongNameVariantId)), "productName"),
                  "the long name at full size");
  driver().screenshot("rows-1920x1080");
}

}  // namespace
}  // namespace qeth::program::testing
