/*
 * Builds small element trees under the body, styles their Yoga nodes, and checks what
 * dom->update() leaves in the transform states, the registry tags and the event logs. setViewport
 * only marks the root for layout; positions and sizes appear in the update after it, so styles and
 * callback switches are set first and expectations read last. The presence of a TransformState
 * serves as the sign that layout has reached an element. Elements of kOwnTag lay out their
 * children through a callback, which the tests steer through variables in the testing namespace.
 */
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/events/ElementResizeEvent.h>

#include "registry/DomNodeState.h"
#include "fyrne/gui/PropNames.h"
#include "registry/Tags.h"
#include "support/DomFixture.h"
#include "support/EventLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::TransformState;
using testing::DomTest;
using testing::domLog;
using testing::EventLog;
using testing::kFlexTag;
using testing::kLeafTag;
using testing::kOwnTag;

using Rect = gfx::Rect<float>;
using Vec = gfx::Vector2<float>;

class DomLayoutTest : public DomTest {
protected:
  // A 300 x 100 row under the body with three fixed children of 50, 80 and 20 points.
  Element row() {
    Element container = addChild(body(), kFlexTag, "row");
    YGNodeStyleSetFlexDirection(nodeOf(container), YGFlexDirectionRow);
    setSize(container, 300, 100);
    const float widths[] = {50, 80, 20};
    for (int i = 0; i < 3; ++i) {
      // The children's heights are 10, 20 and 30, so a mix-up of children shows in both axes.
      // Their widths add up to 150 of the 300 available, so the row has no need to shrink them.
      setSize(addChild(container, kLeafTag, "c" + std::to_string(i)), widths[i], 10.0f * static_cast<float>(i + 1));
    }
    return container;
  }
  // Steps from the first child, so index must be below the number of children; nothing checks it.
  Element child(const Element& parent, int index) {
    auto it = parent.children().begin();
    std::advance(it, index);
    return *it;
  }
};

TEST_F(DomLayoutTest, RowOfFixedChildrenGetsExactPositionsAndSizes) {
  Element container = row();
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  EXPECT_EQ(transform(container).size, (Vec{300, 100}));
  // Each x is the sum of the widths before it: 0, 50, then 50 + 80 = 130.
  const Vec positions[] = {{0, 0}, {50, 0}, {130, 0}};
  const Vec sizes[] = {{50, 10}, {80, 20}, {20, 30}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(transform(child(container, i)).position, positions[i]);
    EXPECT_EQ(transform(child(container, i)).size, sizes[i]);
    // The overflow rect is in the element's own coordinates: it starts at {0, 0} even for the
    // child placed at x 130.
    EXPECT_EQ(transform(child(container, i)).overflowRect, (Rect{{0, 0}, sizes[i]}));
  }
}

TEST_F(DomLayoutTest, ResizeWithUnchangedSizeAndScaleLaysNothingOut) {
  row();
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  dom->setViewport({800, 600}, 1.0f);
  // This holds only because the update in between took off the mark left by the first setViewport.
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(root().entity()));
  dom->setViewport({700, 600}, 1.0f);
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(root().entity()));
}

TEST_F(DomLayoutTest, ClippingContainerCoversItsChildrenMarginBoxesAndReportsOnce) {
  Element container = row();
  YGNodeStyleSetOverflow(nodeOf(container), YGOverflowHidden);
  // The children need 50 + 80 + 200 + 5 = 335 points in a row of 300. If they could shrink they
  // would be squeezed to fit, and nothing would overflow.
  YGNodeStyleSetFlexShrink(nodeOf(child(container, 0)), 0);
  YGNodeStyleSetFlexShrink(nodeOf(child(container, 1)), 0);
  YGNodeStyleSetFlexShrink(nodeOf(child(container, 2)), 0);
  setSize(child(container, 2), 200, 30);
  YGNodeStyleSetMargin(nodeOf(child(container, 2)), YGEdgeRight, 5);
  YGNodeStyleSetMargin(nodeOf(child(container, 2)), YGEdgeBottom, 90);
  EventLog log;
  log.listen<events::ElementResizeEvent>(container);
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  EXPECT_TRUE(transform(container).clipsChildren);
  // The last child spans 130..330 plus a margin of 5, and 0..30 plus 90 below.
  EXPECT_EQ(transform(container).overflowRect, (Rect{{0, 0}, {335, 120}}));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"ElementResizeEvent row"}));
  dom->update();
  // take() empties the log, so this sees only events sent by the second update, which had no new
  // size to report.
  EXPECT_TRUE(log.take().empty());
}

TEST_F(DomLayoutTest, OwnLayoutChildrenAreLeftToTheLayouterAndPlacedOnThePixelGrid) {
  // Without layoutChildren the DOM lays the children out with their parent.
  Element plain = addChild(body(), kLeafTag, "plain");
  setSize(plain, 40, 40);
  Element plainChild = addChild(plain, kLeafTag, "plainChild");
  // With it, the children wait for the callback to ask.
  Element own = addChild(body(), kOwnTag, "own");
  setSize(own, 40, 40);
  Element ownChild = addChild(own, kLeafTag, "ownChild");
  setSize(ownChild, 10, 10);
  testing::ownMarksChildren() = false;
  dom->setViewport({800, 600}, 1.5f);
  dom->update();
  EXPECT_TRUE(registry().any_of<TransformState>(plainChild.entity()));
  EXPECT_FALSE(registry().any_of<TransformState>(ownChild.entity()));
  EXPECT_NE(std::find(domLog().begin(), domLog().end(), "layout own"), domLog().end());
  EXPECT_EQ(std::find(domLog().begin(), domLog().end(), "placeChild ownChild"), domLog().end());

  // Placed children are laid out as roots at offsets snapped to 1/1.5 points: 10.2 to 10.0
  // and 10.4 to 10.6667; the parent hears of their change.
  testing::ownMarksChildren() = true;
  // At scale 1.5 the offsets are 15.3 and 15.6 pixels, which round to 15 and 16 and give 10.0 and
  // 10.6667 points. The child is offered a width of 30 and no height.
  testing::ownPlacement() = {{10.2f, 10.4f}, 30.0f, std::nullopt};
  domLog().clear();
  // Marks the element for another pass, so that its layouter runs again and picks up the new
  // settings.
  own.invalidateLayout();
  dom->update();
  EXPECT_EQ(domLog(), (std::vector<std::string>{"layout own", "placeChild ownChild", "childLayoutChanged ownChild"}));
  EXPECT_FLOAT_EQ(transform(ownChild).position.x, 10.0f);
  EXPECT_NEAR(transform(ownChild).position.y, 10.6667f, 1e-4);
  EXPECT_EQ(transform(ownChild).availableSize.x, 30.0f);
  // A height that was not given arrives as NaN. NaN equals nothing, not even itself, so an
  // equality check could not be used here.
  EXPECT_TRUE(std::isnan(transform(ownChild).availableSize.y));
}

using DomLayoutDeathTest = DomLayoutTest;

TEST_F(DomLayoutDeathTest, ChildLayoutChangedThatMarksTheChildAgainIsAProgrammingError) {
  Element own = addChild(body(), kOwnTag, "own");
  setSize(addChild(own, kLeafTag, "ownChild"), 10, 10);
  testing::ownRemarksChild() = true;
  dom->setViewport({800, 600}, 1.0f);
  // The statement runs in a child process, so neither the changed assertion reporting nor the exit
  // reaches the other tests. The pattern is matched against what that process writes to stderr.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        dom->update();
      },
      ::testing::ExitedWithCode(1), "LayoutInvalidated");
}

// measureText is a free function with no state of its own, so the test hands it the width through
// this variable.
float textMeasureWidth = 0;
std::optional<Vec> measureText(Element, std::optional<float>, bool, std::optional<float>, bool) {
  return Vec{textMeasureWidth, 12};
}
float textBaseline(Element, float, float) { return 10; }

TEST_F(DomLayoutTest, ContentScaleChangeMeasuresTextAgain) {
  // In a row the text keeps its measured width.
  Element line = addChild(body(), kFlexTag, "line");
  YGNodeStyleSetFlexDirection(nodeOf(line), YGFlexDirectionRow);
  Element text = addChild(line, kLeafTag, "text");
  // Takes off the layouter the element may already have, so that the measuring one below stands in
  // its place.
  registry().remove<ElementPrototype::Layouter>(text.entity());
  ElementPrototype::Layouter layouter;
  layouter.measure = &measureText;
  layouter.baseline = &textBaseline;
  ElementPrototype{text, GuiDb::instance().getElementType(kLeafTag)}.setLayouter(layouter);
  textMeasureWidth = 40;
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  EXPECT_EQ(transform(text).size.x, 40);
  // Changing the variable tells the DOM nothing. The viewport size stays the same too, so the new
  // scale alone must cause the second measurement.
  textMeasureWidth = 60;
  dom->setViewport({800, 600}, 2.0f);
  // Yoga reuses the cached measurement of a clean node; without this mark the text would stay 40
  // wide.
  EXPECT_TRUE(YGNodeIsDirty(nodeOf(text)));
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(root().entity()));
  dom->update();
  EXPECT_EQ(transform(text).size.x, 60);
}

TEST_F(DomLayoutTest, DeepTreeIsFinishedOverTwoUpdates) {
  Element top = body();
  std::vector<Element> levels;
  for (int i = 0; i < 300; ++i) {
    levels.push_back(addChild(levels.empty() ? top : levels.back(), kFlexTag, "l" + std::to_string(i)));
  }
  // Only the first element of the chain has a size. The last one gets its width of 100 from its
  // ancestors, so it has it only once the whole chain is laid out.
  setSize(levels.front(), 100, 100);
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  // The root is laid out in the first pass, the body in the second and each element of the
  // chain one pass later: two loops of 128 passes reach chain element 253.
  EXPECT_TRUE(registry().any_of<TransformState>(levels[253].entity()));
  // Chain element i is laid out in pass i + 3, so pass 256, the last of the first update, handles
  // element 253. The remaining 46 are left for the next update.
  EXPECT_FALSE(registry().any_of<TransformState>(levels[254].entity()));
  dom->update();
  EXPECT_EQ(transform(levels.back()).size.x, 100);
}

TEST_F(DomLayoutTest, BorderAndPaddingRectsFromTheNode) {
  Element box = addChild(body(), kLeafTag, "box");
  setSize(box, 200, 200);
  const YGNodeRef node = nodeOf(box);
  const YGEdge edges[] = {YGEdgeLeft, YGEdgeTop, YGEdgeRight, YGEdgeBottom};
  // Every edge gets its own value, borders 1 to 4 and paddings 10 to 40, so two swapped edges
  // would show.
  for (int i = 0; i < 4; ++i) {
    YGNodeStyleSetBorder(node, edges[i], static_cast<float>(i + 1));
    YGNodeStyleSetPadding(node, edges[i], static_cast<float>(10 * (i + 1)));
  }
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  EXPECT_EQ(transform(box).borderRect, (Rect{{1, 2}, {200 - 3 - 1, 200 - 4 - 2}}));
  // The second pair is a size, here 160 x 140. The padding is measured from the box's outer edge:
  // the rect starts at 10, not at 11 after the border.
  EXPECT_EQ(transform(box).paddingRect, (Rect{{10, 20}, {200 - 30 - 10, 200 - 40 - 20}}));
}

// Every change of a size prop reaches the next layout, not only the first.
TEST_F(DomLayoutTest, EachSizePropChangeReachesTheNextLayout) {
  Element container = row();
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  Element first = child(container, 0);
  // The height starts at 10, and each value differs from the one before, so every step needs a
  // layout of its own. The last one shrinks the element again.
  for (const float height : {25.0f, 30.0f, 12.0f}) {
    SCOPED_TRACE(height);
    first.setProp(detail::kProp<"height">, Any(Length{height, Length::Unit::kPoints}));
    dom->update();
    EXPECT_EQ(transform(first).size.y, height);
  }
}

}  // namespace
}  // namespace fyrne::gui
