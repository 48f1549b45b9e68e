#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "elements/ListElement.h"
#include "support/LoggerCapture.h"
#include "support/ViewElementFixture.h"

namespace fyrne::gui {
namespace {

using testing::kViewProp;
using testing::kViewTag;
using Unit = Length::Unit;

// A list of 200 by 35 points under the body; children added by the cases.
class ListElementTest : public testing::ViewElementTest {
protected:
  void SetUp() override {
    ViewElementTest::SetUp();
    startGui();
    list = add(body(), kViewTag<"list">);
    list.setWidth(Length{200, Unit::kPoints});
    list.setHeight(Length{35, Unit::kPoints});
    list.setProp(kViewProp<"overflow">, Any(Overflow::kScroll));
  }
  void setItemSize(float size) { list.setProp(kViewProp<"list.itemSize">, Any(size)); }
  void setGap(Length gap) { list.setProp(kViewProp<"gap">, Any(gap)); }
  // An empty list with a fixed item size (or measured sizes) and a gap.
  void configure(std::optional<float> itemSize, Length gap) {
    list.children().clear();
    if (itemSize) {
      setItemSize(*itemSize);
    } else {
      list.removeProp(kViewProp<"list.itemSize">);
    }
    setGap(gap);
  }
  void addItems(const std::vector<float>& sizes) {
    for (const float size : sizes) {
      addItem(list, size);
    }
  }
  void scrollTo(float y) {
    list.setScrollOffset({0, y}, true);
    dom->update();
  }

  Element list;
};

struct ContentCase {
  std::string name;
  std::optional<float> itemSize;
  Length gap;
  std::vector<float> sizes;
  std::vector<float> starts;
  float content;
};

// Where each child starts and how far the content reaches, with a fixed or measured item size:
// between fixed-size items the content counts the gap's whole points only.
TEST_F(ListElementTest, ItemsStackWithTheirGapAndTheContentCountsItsWholePoints) {
  list.setHeight(Length{200, Unit::kPoints});  // every child in view, so every child is placed
  const std::vector<ContentCase> cases{
      {"empty", std::nullopt, {0, Unit::kPoints}, {}, {}, 0},
      // The items start at the exact gap, while the content counts only its whole points.
      {"fixed size with a fractional gap", 20.0f, {4.5f, Unit::kPoints}, {7, 7, 7}, {0, 24.5f, 49}, 68},
      // Cut toward zero, not rounded: 4.9 counts 4.
      {"fixed size with a gap just under 5", 20.0f, {4.9f, Unit::kPoints}, {7, 7, 7}, {0, 24.9f, 49.8f}, 68},
      // The gap after the last measured item counts.
      {"measured sizes", std::nullopt, {5, Unit::kPoints}, {10, 20, 30}, {0, 15, 40}, 75},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.itemSize, c.gap);
    addItems(c.sizes);
    dom->update();
    dom->update();
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_FLOAT_EQ(ListElement::itemOffset(list, static_cast<int>(i)), c.starts[i]) << "child " << i;
      EXPECT_NEAR(list.children().at(static_cast<int>(i)).getLayoutRect().xy.y, c.starts[i], 0.5f)
          << "child " << i << " placed there, on the pixel grid";
    }
    EXPECT_FLOAT_EQ(ListElement::contentLength(list), c.content);
    EXPECT_FLOAT_EQ(list.getOverflowRect().wh.y, c.content);
    EXPECT_FLOAT_EQ(list.getOverflowRect().wh.x, 200) << "the cross size is the list's own (stretch)";
  }
}

// Measured sizes need a layout first: until then the content is 1 point long, not 0.
TEST_F(ListElementTest, ChildrenWithoutMeasuredSizesGiveContentOfOne) {
  dom->update();
  EXPECT_FLOAT_EQ(ListElement::contentLength(list), 0);
  addItems({10, 10});
  EXPECT_FLOAT_EQ(ListElement::contentLength(list), 1);
  dom->update();
  dom->update();
  EXPECT_FLOAT_EQ(ListElement::contentLength(list), 20);
}

// A gap in another unit than points has nothing to refer to; it counts as none, with a warning.
TEST_F(ListElementTest, AGapInPercentCountsAsNoneWithAWarning) {
  const testing::LoggerCapture capture("gui.elements.list");
  addItems({10, 10, 10});
  setGap({5, Unit::kPercentage});
  dom->update();
  dom->update();
  EXPECT_FLOAT_EQ(ListElement::itemOffset(list, 2), 20);
  EXPECT_FLOAT_EQ(ListElement::contentLength(list), 30);
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("warning|"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("5%"), std::string::npos) << lines[0];
}

struct RangeCase {
  std::string name;
  std::optional<float> itemSize;
  float childSize;
  float gap;
  float scroll;
  std::vector<int> shown;
};

// Only the children in the window and one on each side are displayed; the others have
// "display" none.
TEST_F(ListElementTest, OnlyTheWindowAndOneChildOnEachSideAreDisplayed) {
  const std::vector<RangeCase> cases{
      {"fixed size at the start", 10.0f, 10, 0, 0, {0, 1, 2, 3}},
      // The window [46, 81) covers children 3 to 5 of the measured 15-point children.
      {"measured sizes scrolled", std::nullopt, 15, 0, 46, {2, 3, 4, 5, 6}},
      {"fixed size scrolled", 10.0f, 10, 0, 31, {2, 3, 4, 5, 6}},
      {"item size plus gap of 0", 10.0f, 10, -10, 0, {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.itemSize, {c.gap, Unit::kPoints});
    addItems(std::vector<float>(20, c.childSize));
    scrollTo(0);
    dom->update();
    scrollTo(c.scroll);
    dom->update();
    EXPECT_EQ(testing::ViewElementTest::displayedIndices(list), c.shown);
    std::vector<int> kept;
    for (const Element& shown : ListElement::shownChildren(list)) {
      kept.push_back(shown.indexInParent());
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.shown);
  }
}

struct HitCase {
  std::string name;
  std::optional<float> itemSize;
  float gap;
  float y;
  int child;  // -1: none
};

// The one child under a point: a fixed size leaves the gaps and the space before the first
// item empty, measured sizes give the gap to the item before it and the start to the first.
TEST_F(ListElementTest, HitTestingFindsTheOneChildUnderThePoint) {
  const std::vector<HitCase> cases{
      {"fixed, inside the second", 10.0f, 5, 16, 1},
      {"fixed, in the gap", 10.0f, 5, 12, -1},
      {"fixed, before the start", 10.0f, 5, -1, -1},
      {"fixed, past the end", 10.0f, 5, 100, -1},
      {"measured, inside the second", std::nullopt, 5, 16, 1},
      {"measured, in the gap", std::nullopt, 5, 12, 0},
      {"measured, before the start", std::nullopt, 5, -1, 0},
      {"item size plus gap of 0", 10.0f, -10, 0, -1},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.itemSize, {c.gap, Unit::kPoints});
    addItems({10, 10, 10});
    dom->update();
    dom->update();
    const Element hit = ListElement::childAt(list, {5, c.y});
    EXPECT_EQ(hit, c.child < 0 ? Element{} : list.children().at(c.child));
  }
}

// The reverse directions stack vertically like a column, without reversing.
TEST_F(ListElementTest, ReverseDirectionsStackVertically) {
  for (const FlexDirection direction : {FlexDirection::kRowReverse, FlexDirection::kColumnReverse}) {
    SCOPED_TRACE(static_cast<int>(direction));
    list.children().clear();
    list.setProp(kViewProp<"flexDirection">, Any(direction));
    setItemSize(10);
    addItems({10, 10, 10});
    dom->update();
    dom->update();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(list.children().at(i).getLayoutRect().xy, (gfx::Vector2<float>{0, 10.0f * static_cast<float>(i)}));
    }
  }
  list.children().clear();
  list.setProp(kViewProp<"flexDirection">, Any(FlexDirection::kRow));
  addItems({10, 10});
  dom->update();
  dom->update();
  EXPECT_EQ(list.children().at(1).getLayoutRect().xy, (gfx::Vector2<float>{10, 0})) << "a row stacks across";
}

// A displayed child that leaves keeps its "display" but leaves the shown set at the next update.
TEST_F(ListElementTest, ARemovedChildLeavesTheShownSetAtTheNextUpdate) {
  setItemSize(10);
  addItems({10, 10, 10});
  dom->update();
  Element removed = list.children().at(1);
  ASSERT_EQ(ListElement::shownChildren(list).size(), 3u);
  ASSERT_TRUE(list.children().remove(removed));
  EXPECT_EQ(ListElement::shownChildren(list).size(), 3u);
  dom->update();
  EXPECT_EQ(ListElement::shownChildren(list).size(), 2u);
  EXPECT_TRUE(std::find(ListElement::shownChildren(list).begin(), ListElement::shownChildren(list).end(), removed) ==
              ListElement::shownChildren(list).end());
}

// Stretch gives every child the list's width; other alignments let children size themselves
// and the list's cross size follows the widest child or "list.itemCrossSize".
TEST_F(ListElementTest, CrossSizesFollowTheAlignment) {
  setItemSize(10);
  addItem(list, 10, 50);
  addItem(list, 10, 80);
  list.children().at(0).removeProp(kViewProp<"width">);
  dom->update();
  dom->update();
  EXPECT_FLOAT_EQ(list.children().at(0).getLayoutRect().wh.x, 200);
  EXPECT_FLOAT_EQ(list.getOverflowRect().wh.x, 200);

  list.setProp(kViewProp<"alignItems">, Any(FlexAlign::kFlexStart));
  list.children().at(0).setWidth(Length{50, Unit::kPoints});
  dom->update();
  dom->update();
  EXPECT_FLOAT_EQ(list.children().at(0).getLayoutRect().wh.x, 50);
  EXPECT_FLOAT_EQ(list.children().at(1).getLayoutRect().wh.x, 80);
  EXPECT_FLOAT_EQ(list.getOverflowRect().wh.x, 80);

  list.setProp(kViewProp<"list.itemCrossSize">, Any(120.0f));
  dom->update();
  EXPECT_FLOAT_EQ(list.getOverflowRect().wh.x, 120);
}

}  // namespace
}  // namespace fyrne::gui
