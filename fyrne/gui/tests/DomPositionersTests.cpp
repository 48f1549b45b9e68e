/*
 * Checks where a TrackingPositioner puts a floating wrapper for each PositioningRule, and which
 * size props it writes. Most tests create target and wrapper, run an update so that transform
 * states exist, overwrite the geometry by hand, and update again to let the positioner pass act on
 * it. The order matters, because a layout replaces values written by hand. Tests of width matching
 * and height limits give elements real layout sizes instead, since there the positioner works
 * through props that the layout must apply.
 */
#include <fyrne/gui/Length.h>

#include "fyrne/gui/PropNames.h"
#include "registry/TrackingPositioner.h"
#include "support/DomFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fyrne::gui {
namespace {

using detail::kProp;
using detail::TrackingPositioner;
using testing::DomTest;
using testing::kLeafTag;

using Vec = gfx::Vector2<float>;

// Targets and positioners directly under the body in a window of 800 x 600. After a first
// update the tests write the geometry they need into the transform states; later updates lay
// nothing out, so only the positioner pass touches them.
class DomPositionersTest : public DomTest {
protected:
  void SetUp() override {
    DomTest::SetUp();
    dom->setViewport({800, 600}, 1.0f);
  }

  // The wrapper carries the positioner and receives the transform; the content is its child, whose
  // size decides whether a side has room.
  struct Floating {
    Element wrapper;
    Element content;
  };

  // Attaches a positioner to a new wrapper and gives its content a fixed size. An invalid parent,
  // the default, means the body. The update inside may lay out other elements and already runs the
  // positioner against a target not yet in place, so callers place their targets after this call
  // and then update again.
  Floating positioner(const std::string& name, const Element& target, PositioningRule rule, Vec contentSize,
                      const Element& parent = {}) {
    Element wrapper = addRoot(parent.isValid() ? parent : body(), kLeafTag, name);
    Element content = addChild(wrapper, kLeafTag, name + "-content");
    registry().emplace<TrackingPositioner>(wrapper.entity(), TrackingPositioner{.target = target.entity(), .rule = rule});
    // Must come before the two writes below: it creates the transform states they change, and its
    // layout would overwrite them.
    dom->update();
    transform(content).size = contentSize;
    transform(wrapper).position = {};
    return {wrapper, content};
  }

  // Works only on an element that an update has already given a transform state. The position is
  // relative to the parent, and the values last until the element is laid out again.
  void place(const Element& element, Vec position, Vec size) {
    transform(element).position = position;
    transform(element).size = size;
  }

  // Where the positioner's transform puts its origin.
  Vec placed(const Element& wrapper) {
    // Elements 6 and 7 hold the matrix's translation. The wrapper's layout position is not
    // included, and an identity transform reads as {0, 0}, the result expected for kSizeOnly.
    const auto& m = transform(wrapper).localTransform.elements;
    return {m[6], m[7]};
  }
};

TEST_F(DomPositionersTest, RulesPlaceTheContentBesideTheTargetInsideTheWindow) {
  struct Case {
    const char* name;
    PositioningRule rule;
    Vec targetAt;
    Vec targetSize;
    Vec contentSize;
    Vec expected;
  };
  using R = PositioningRule;
  // Examples in the 800 x 600 window: above a target at y 300, content 30 high goes to 270; at y 0
  // it would start at -30, so it goes below, to 0 + 20. To the right of a target at x 760 it would
  // end at 760 + 30 + 100 = 890, so it goes left, to 660. Across the chosen side it is shifted
  // instead of flipped: 750 + 100 passes 800, so x becomes 700. A clamp on one axis leaves the
  // other alone: y stays 700 although that is below the window.
  const Case cases[] = {
      {"above, room", R::kAboveOrBelow, {100, 300}, {50, 20}, {80, 30}, {100, 270}},
      {"above at the top edge goes below", R::kAboveOrBelow, {100, 0}, {50, 20}, {80, 30}, {100, 20}},
      {"above, past the left edge shifts right", R::kAboveOrBelow, {-30, 300}, {50, 20}, {100, 30}, {0, 270}},
      {"above, past the right edge shifts left", R::kAboveOrBelow, {750, 300}, {50, 20}, {100, 30}, {700, 270}},
      {"below, room", R::kBelowOrAbove, {100, 300}, {50, 20}, {80, 30}, {100, 320}},
      {"below at the bottom goes above", R::kBelowOrAbove, {100, 580}, {50, 20}, {80, 30}, {100, 550}},
      {"left, room", R::kLeftOrRight, {300, 100}, {20, 20}, {100, 40}, {200, 100}},
      {"left at the left edge goes right", R::kLeftOrRight, {50, 100}, {20, 20}, {100, 40}, {70, 100}},
      {"right, room", R::kRightOrLeft, {300, 100}, {30, 20}, {100, 40}, {330, 100}},
      {"right at the right edge goes left", R::kRightOrLeft, {760, 100}, {30, 20}, {100, 40}, {660, 100}},
      {"right, past the bottom shifts up", R::kRightOrLeft, {100, 580}, {30, 20}, {100, 40}, {130, 560}},
      {"right, past the top shifts down", R::kRightOrLeft, {100, -10}, {30, 20}, {100, 40}, {130, 0}},
      {"clamp x near edge", R::kClampToScreenX, {-20, 100}, {20, 20}, {100, 40}, {0, 100}},
      {"clamp x far edge", R::kClampToScreenX, {750, 700}, {20, 20}, {100, 40}, {700, 700}},
      {"clamp y near edge", R::kClampToScreenY, {-20, -10}, {20, 20}, {100, 40}, {-20, 0}},
      {"clamp y far edge", R::kClampToScreenY, {100, 590}, {20, 20}, {100, 40}, {100, 560}},
      {"clamp xy", R::kClampToScreenXY, {-20, 590}, {20, 20}, {100, 40}, {0, 560}},
      {"default", R::kDefault, {120, 130}, {20, 20}, {100, 40}, {120, 130}},
      {"fullscreen", R::kFullscreen, {120, 130}, {20, 20}, {100, 40}, {120, 130}},
      {"size only", R::kSizeOnly, {120, 130}, {20, 20}, {100, 40}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element target = addRoot(body(), kLeafTag, "target");
    Floating floating = positioner("tip", target, c.rule, c.contentSize);
    // Placed after positioner(), whose update lays the new target out and would undo this.
    place(target, c.targetAt, c.targetSize);
    dom->update();
    EXPECT_EQ(placed(floating.wrapper), c.expected);
    // Both are removed so that the next case starts without an older positioner in the tree.
    floating.wrapper.removeFromParent();
    target.removeFromParent();
  }
}

// Content taller than the room on either side goes where the room is larger, limited to it, and
// ends inside the window; when the window grows the limit follows the room, and goes once the
// content fits.
TEST_F(DomPositionersTest, ContentTallerThanTheRoomIsLimitedToTheLargerSide) {
  struct Case {
    const char* name;
    PositioningRule rule;
    float targetTop;
    // The larger room, which becomes the maxHeight. With the target at 100 there are 600 - 100 -
    // 20 = 480 points below against 100 above; at 400 there are 400 above against 180 below.
    float limit;
    // Below the target this is its bottom edge, 100 + 20 = 120; above it, the target's top less
    // the limit, 400 - 400 = 0.
    float placedTop;
  };
  using R = PositioningRule;
  // Targets 20 high at x 50 in a window 600 high; content 700 high.
  const Case cases[] = {
      {"below preferred, more room below", R::kBelowOrAbove, 100, 480, 120},
      {"below preferred, more room above", R::kBelowOrAbove, 400, 400, 0},
      {"above preferred, more room above", R::kAboveOrBelow, 400, 400, 0},
      {"above preferred, more room below", R::kAboveOrBelow, 100, 480, 120},
  };
  // A limit set by the positioner has to pass through layout before the placement can use the
  // shortened height. Several updates let this come to rest, so the checks do not depend on how
  // many it takes.
  const auto settle = [&] {
    for (int i = 0; i < 4; ++i) {
      dom->update();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dom->setViewport({800, 600}, 1.0f);
    Element target = addRoot(body(), kLeafTag, "target");
    Element wrapper = addRoot(body(), kLeafTag, "list");
    Element content = addChild(wrapper, kLeafTag, "list-content");
    // A real layout size rather than one written into the transform state, because maxHeight takes
    // effect only through layout.
    setSize(content, 100, 700);
    registry().emplace<TrackingPositioner>(wrapper.entity(), TrackingPositioner{.target = target.entity(), .rule = c.rule});
    dom->update();
    place(target, {50, c.targetTop}, {80, 20});
    settle();
    EXPECT_EQ(content.getProp(kProp<"maxHeight">).tryConvert<Length>(), (Length{c.limit, Length::Unit::kPoints}));
    EXPECT_EQ(transform(content).size.y, c.limit);
    EXPECT_EQ(placed(wrapper), (Vec{50, c.placedTop}));

    // The new viewport lays the body out again, which moves the target back: it is put in place
    // once more, as its own layout would.
    dom->setViewport({800, 900}, 1.0f);
    dom->update();
    place(target, {50, c.targetTop}, {80, 20});
    settle();
    // In the taller window a target at 100 has 780 points below it, so all 700 fit and the limit
    // must go. A target at 400 now has 480 below against 400 above: the larger side changes, and
    // the content stays limited, to 480.
    const float larger = std::max(c.targetTop, 900 - c.targetTop - 20);
    EXPECT_EQ(transform(content).size.y, std::min(larger, 700.0f));
    // Once the content fits, the prop must be empty again, not merely large enough.
    EXPECT_EQ(content.getProp(kProp<"maxHeight">).empty(), larger >= 700);
    const float top = placed(wrapper).y;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + transform(content).size.y, 900);
    wrapper.removeFromParent();
    target.removeFromParent();
  }
}

// Content that fits takes no limit.
TEST_F(DomPositionersTest, ContentThatFitsKeepsItsHeight) {
  Element target = addRoot(body(), kLeafTag, "target");
  Floating floating = positioner("list", target, PositioningRule::kBelowOrAbove, {100, 200});
  place(target, {50, 100}, {80, 20});
  dom->update();
  // There are 600 - 120 = 480 points below the target for content 200 high, so no limit may be
  // written.
  EXPECT_TRUE(floating.content.getProp(kProp<"maxHeight">).empty());
  EXPECT_EQ(placed(floating.wrapper), (Vec{50, 120}));
}

TEST_F(DomPositionersTest, MatchWidthTakesTheTargetWidthUpToTheWindow) {
  Element target = addChild(body(), kLeafTag, "button");
  setSize(target, 120, 30);
  Element wrapper = addChild(body(), kLeafTag, "list");
  // The width comes from the target's laid-out 120 points and the cap from the window's 800, so a
  // wider target could not push the list past the window. kSizeOnly leaves the wrapper's transform
  // alone.
  registry().emplace<TrackingPositioner>(wrapper.entity(), TrackingPositioner{
                                                                .target = target.entity(),
                                                                .matchWidth = true,
                                                                .rule = PositioningRule::kSizeOnly,
                                                            });
  dom->update();
  EXPECT_EQ(wrapper.getProp(kProp<"width">).tryConvert<Length>(), (Length{120, Length::Unit::kPoints}));
  EXPECT_EQ(wrapper.getProp(kProp<"maxWidth">).tryConvert<Length>(), (Length{800, Length::Unit::kPoints}));
  EXPECT_TRUE(wrapper.getProp(kProp<"height">).empty());
  // This holds after a single update, so the width written by the positioner is laid out within
  // the same call.
  EXPECT_EQ(transform(wrapper).size.x, 120);
}

TEST_F(DomPositionersTest, PositionerInsideAnotherOnesContentIsPlacedAfterIt) {
  Element outerTarget = addRoot(body(), kLeafTag, "outerTarget");
  const Floating outer = positioner("outer", outerTarget, PositioningRule::kDefault, {200, 200});
  Element innerTarget = addRoot(outer.content, kLeafTag, "innerTarget");
  // Made later, so the pass meets it first.
  const Floating inner = positioner("inner", innerTarget, PositioningRule::kDefault, {50, 50});
  // All geometry is written after both positioner() calls, since each of them runs an update.
  place(outerTarget, {100, 100}, {20, 20});
  place(outer.content, {0, 0}, {200, 200});
  place(innerTarget, {5, 7}, {10, 10});
  dom->update();
  EXPECT_EQ(placed(outer.wrapper), (Vec{100, 100}));
  // The inner target's place is the outer wrapper's 100, plus 0 for the content, plus its own 5
  // and 7. Had the inner wrapper been placed first, it would have missed the outer one's move.
  EXPECT_EQ(placed(inner.wrapper), (Vec{105, 107}));
}

TEST_F(DomPositionersTest, WrapperAroundItsOwnTargetIsNeverMoved) {
  Element wrapper = addChild(body(), kLeafTag, "wrapper");
  Element content = addChild(wrapper, kLeafTag, "content");
  // The target lies inside the wrapper, so moving the wrapper would move the target too, and
  // following it would never come to rest.
  registry().emplace<TrackingPositioner>(wrapper.entity(), TrackingPositioner{.target = content.entity()});
  dom->update();
  // Moves the target away from the origin, so that a positioner that did follow it would leave a
  // transform other than identity.
  place(content, {40, 40}, {10, 10});
  dom->update();
  EXPECT_EQ(transform(wrapper).localTransform, gfx::Matrix3::identity());
}

}  // namespace
}  // namespace fyrne::gui
