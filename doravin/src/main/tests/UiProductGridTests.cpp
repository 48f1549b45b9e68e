// The product list's grid over a catalog of 200 products: it keeps only the cards in view
// displayed while the wheel scrolls it, down to the last row and back up, and only a few hidden
// cards keep their parts meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/gui/CardGridLayout.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "support/LargeCatalogSession.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Display;
using fyrne::gui::Element;
using fyrne::gui::detail::kProp;
using fyrne::gui::detail::propOrDefault;

// The grid's cell geometry as its props set it.
struct GridGeometry {
  int itemHeight = 0;
  int pitch = 0;
  int itemsPerRow = 0;
  float height = 0;

  static GridGeometry of(const Element& grid) {
    const auto size = propOrDefault(grid, kProp<"qeth.cardGrid.itemSize">).tryConvert<fyrne::gfx::Vector2<int>>();
    const auto gap = propOrDefault(grid, kProp<"gap">).tryConvert<fyrne::gui::Length>();
    const bool wrap = propOrDefault(grid, kProp<"flexWrap">).tryConvert<fyrne::gui::FlexWrap>() ==
                      fyrne::gui::FlexWrap::kWrap;
    const int gapPoints = gap ? static_cast<int>(std::lround(gap->value)) : 0;
    GridGeometry geometry;
    geometry.itemHeight = size ? size->y : 0;
    geometry.pitch = geometry.itemHeight + gapPoints;
    geometry.height = grid.getLayoutRect().wh.y;
    geometry.itemsPerRow =
        app::gui::cardGridItemsPerRow(grid.getLayoutRect().wh.x, size ? size->x : 0, gapPoints, wrap);
    return geometry;
  }

  // The rows the grid's height shows at most, and one more for a row cut at the top.
  int displayLimit() const {
    return (static_cast<int>(std::ceil(height / static_cast<float>(pitch))) + 1) * itemsPerRow;
  }
};

bool displayed(const Element& child) {
  return propOrDefault(child, kProp<"display">).tryConvert<Display>() == Display::kFlex;
}

class UiProductGridTest : public LargeCatalogSession {
protected:
  static constexpr int kProducts = 200;
  static constexpr int kMostKeptHidden = 32;

  // Checks the grid as it shows now: at most the rows in view plus one displayed, and every card
  // whose cell lies wholly in view among them. Records the first fault in `fault`.
  void checkDisplayed(const GridGeometry& geometry, std::string& fault) {
    const Element list = grid();
    if (!list.isValid()) {
      fault = fault.empty() ? "the grid is gone" : fault;
      return;
    }
    const Element::Slot children = list.children();
    const float top = list.getScrollOffset().y;
    int shown = 0;
    int hiddenWithParts = 0;
    for (int index = 0; index < children.size(); ++index) {
      const bool isShown = displayed(children.at(index));
      shown += isShown ? 1 : 0;
      hiddenWithParts += !isShown && children.at(index).children().size() > 0 ? 1 : 0;
      const float cellTop = static_cast<float>((index / geometry.itemsPerRow) * geometry.pitch);
      const bool inView = cellTop >= top && cellTop + static_cast<float>(geometry.itemHeight) <= top + geometry.height;
      if (inView && !isShown && fault.empty()) {
        fault = "card " + std::to_string(index) + " is in view at scroll " + std::to_string(top) + " but not displayed";
      }
    }
    if (shown > geometry.displayLimit() && fault.empty()) {
      fault = std::to_string(shown) + " cards displayed at scroll " + std::to_string(top) + ", at most " +
              std::to_string(geometry.displayLimit()) + " wanted";
    }
    m_mostHiddenWithParts = std::max(m_mostHiddenWithParts, hiddenWithParts);
    ++m_checks;
  }

  // Turns the wheel by `notches` over the grid and runs frames until the scroll offset rests,
  // checking the grid at every frame; the offset reached.
  float scrollAndCheck(const GridGeometry& geometry, float notches, std::string& fault) {
    driver().scroll(grid(), notches);
    float last = -1;
    int still = 0;
    EXPECT_TRUE(driver().waitUntil("the grid's scroll offset at rest", [&] {
      checkDisplayed(geometry, fault);
      const float offset = grid().isValid() ? grid().getScrollOffset().y : 0;
      still = offset == last ? still + 1 : 0;
      last = offset;
      return still >= 3;
    }));
    return last;
  }

  int m_checks = 0;
  // The most hidden cards that held their parts at a check.
  int m_mostHiddenWithParts = 0;
};

TEST_F(UiProductGridTest, WheelScrollingKeepsOnlyTheRowsInViewDisplayed) {
  ASSERT_TRUE(signIn(kProducts));
  driver().screenshot("signed-in");
  const Element list = grid();
  ASSERT_TRUE(list.isValid());
  const GridGeometry geometry = GridGeometry::of(list);
  ASSERT_GT(geometry.pitch, 0);
  ASSERT_GT(geometry.itemsPerRow, 0);
  // The catalog is far taller than the view, so that hiding cards matters.
  const int rows = (kProducts + geometry.itemsPerRow - 1) / geometry.itemsPerRow;
  ASSERT_GT(static_cast<float>(rows * geometry.pitch), 3 * geometry.height);

  std::string fault;
  checkDisplayed(geometry, fault);
  EXPECT_EQ(fault, "") << "before scrolling";

  // Down until the offset stops growing (the end of the grid), then back up to the top, by turns
  // of several notches that move the view by less than a row each.
  float offset = 0;
  int step = 0;
  for (const float notches : {-8.0f, 8.0f}) {
    for (int turns = 0; turns < 1000; ++turns) {
      const float before = offset;
      offset = scrollAndCheck(geometry, notches, fault);
      ASSERT_EQ(fault, "") << "after step " << step;
      if (++step % 12 == 0) {
        driver().screenshot("scrolled-" + std::to_string(static_cast<int>(offset)));
      }
      if (offset == before) {
        break;
      }
    }
    if (notches < 0) {
      ASSERT_GT(offset, 0.0f) << "the wheel did not scroll the grid";
      // At the end the last card is displayed.
      const Element::Slot children = grid().children();
      ASSERT_EQ(children.size(), kProducts);
      EXPECT_TRUE(displayed(children.at(kProducts - 1)));
      EXPECT_FALSE(displayed(children.at(0)));
      driver().screenshot("at-the-end");
    }
  }
  EXPECT_EQ(offset, 0.0f);
  EXPECT_TRUE(displayed(grid().children().at(0)));
  driver().screenshot("back-at-the-top");
  EXPECT_GT(m_checks, step);
  // A hidden card keeps its parts for a while, but only the 32 hidden last do (the cards' MAX_KEPT);
  // one that has to let go does at its next step, so the cards hidden in the last frame may wait.
  EXPECT_LE(m_mostHiddenWithParts, kMostKeptHidden + geometry.itemsPerRow);
}

}  // namespace
}  // namespace qeth::program::testing
