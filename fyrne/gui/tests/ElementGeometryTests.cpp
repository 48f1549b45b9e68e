/*
 * Checks where elements end up on screen: the matrix built from the transform props, the mapping
 * of points and rectangles both ways, the boxes, scrolling, and the conversion of lengths. No
 * layout or scroll pass runs; the tests write TransformState and the scroll components themselves.
 * Changing a transform prop marks the element, and the next query rebuilds the matrix and clears
 * the mark, on the ancestors as well. The expected numbers are worked out by hand from position,
 * size and scroll offset.
 */
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Length.h>

#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "support/MotionProps.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::ScrollUpdaterState;
using detail::TransformState;
using gfx::Matrix3;
using Vec2 = gfx::Vector2<float>;
using Rect = gfx::Rect<float>;
using testing::kBoxTag;
using testing::kProp;

Length points(float value) { return {value, Length::Unit::kPoints}; }
// Counts in whole percent: 50 is half.
Length percent(float value) { return {value, Length::Unit::kPercentage}; }

// The element tree with the transform props registered; geometry is written the way the
// layout pass writes it.
class GeometryTest : public testing::PropTest {
protected:
  void SetUp() override {
    PropTest::SetUp();
    testing::registerMotionProps();
  }

  Element place(const Element& parent, const char* name, Vec2 position, Vec2 size, Vec2 scroll = {}) {
    Element element = addChild(parent, kBoxTag, name);
    TransformState& state = registry().get_or_emplace<TransformState>(element.entity());
    state.position = position;
    state.size = size;
    state.scrollOffset = scroll;
    return element;
  }
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(GeometryTest, DefaultsPlaceAnElementBySumOfPositionsLessAncestorScrolls) {
  Element a = place(root(), "a", {10, 20}, {300, 300}, {4, 5});
  Element b = place(a, "b", {5, 7}, {100, 100}, {2, 3});
  // The scroll of 50 on c itself must not appear in its own position, which comes to 10 and 20.
  Element c = place(b, "c", {1, 1}, {10, 10}, {50, 50});

  EXPECT_EQ(c.getTransform().localTransform, Matrix3::identity());
  EXPECT_EQ(c.toScreen(Vec2{0, 0}), (Vec2{10 - 4 + 5 - 2 + 1, 20 - 5 + 7 - 3 + 1}));
  // An element's own scroll offset moves its children, not the element.
  EXPECT_EQ(b.toScreen(Vec2{0, 0}), (Vec2{10 - 4 + 5, 20 - 5 + 7}));
  EXPECT_EQ(a.toScreen(Vec2{0, 0}), (Vec2{10, 20}));
  EXPECT_EQ(c.getWorldTransform().elements[6], 10.0f);
  EXPECT_EQ(c.toLocal(Vec2{10, 20}), (Vec2{0, 0}));
  // Without rotation or scale only the corner moves, by 10 and 20; the size stays 3 by 4.
  EXPECT_EQ(c.toScreen(Rect{{1, 2}, {3, 4}}), (Rect{{11, 22}, {3, 4}}));
}

struct TransformCase {
  const char* name;
  Vec2 size;
  std::vector<std::pair<PropId, Any>> props;
  Vec2 local;   // a point in element coordinates
  Vec2 parent;  // where the local transform takes it
};

TEST_F(GeometryTest, LocalTransformFromTheTransformProps) {
  const float pi = 3.14159265f;
  // Anchors default to 0, so the 50% scale of 200 takes 1 to 100. The quarter turn moves (11, 20),
  // one to the right of the anchor (10, 20), to (10, 21), from +x towards +y. Anchor and
  // translation are rounded to whole points, halves away from zero. Translating first gives (0 +
  // 1) * 3 = 3; scaling first would give 1.
  const TransformCase cases[] = {
      {"defaults", {50, 50}, {}, {3, 4}, {3, 4}},
      // Scaling by 2 about an anchor at 51 takes 52 to 53; an anchor at 50 would give 54.
      {"anchorX 50% of 101 rounds to 51", {101, 10}, {{kProp<"anchorX">, Any(percent(50))}, {kProp<"scaleX">, Any(points(2))}}, {52, 0}, {53, 0}},
      {"anchorY 50% of 101 rounds to 51", {10, 101}, {{kProp<"anchorY">, Any(percent(50))}, {kProp<"scaleY">, Any(points(2))}}, {0, 52}, {0, 53}},
      {"scaleX 50% of 200 is 100", {200, 10}, {{kProp<"scaleX">, Any(percent(50))}}, {1, 1}, {100, 1}},
      {"rotateZ 90deg turns about the anchor", {40, 40}, {{kProp<"anchorX">, Any(points(10))}, {kProp<"anchorY">, Any(points(20))}, {kProp<"rotateZ">, Any(Angle{90, Angle::Unit::kDegrees})}}, {11, 20}, {10, 21}},
      {"rotateZ in radians", {40, 40}, {{kProp<"rotateZ">, Any(Angle{pi, Angle::Unit::kRadians})}}, {1, 0}, {-1, 0}},
      {"translateX 10.5 rounds to 11", {40, 40}, {{kProp<"translateX">, Any(points(10.5f))}}, {0, 0}, {11, 0}},
      {"translateY -2.5 rounds away from zero", {40, 40}, {{kProp<"translateY">, Any(points(-2.5f))}}, {0, 0}, {0, -3}},
      {"translateY 10% of the height", {40, 50}, {{kProp<"translateY">, Any(percent(10))}}, {0, 0}, {0, 5}},
      {"translation comes before the scale", {40, 40}, {{kProp<"translateX">, Any(points(1))}, {kProp<"scaleX">, Any(points(3))}}, {0, 0}, {3, 0}},
      {"a value that does not convert counts as absent", {40, 40}, {{kProp<"scaleX">, Any(std::string("wide"))}, {kProp<"rotateZ">, Any(std::string("turn"))}}, {2, 3}, {2, 3}},
  };
  // Not zero, so the position has to be added to the expected point: (3, 4) in the first row is
  // seen at (33, 44).
  const Vec2 position{30, 40};
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    Element e = place(root(), c.name, position, c.size);
    for (const auto& [id, value] : c.props) {
      e.setProp(id, value);
    }
    expectNear(e.toScreen(c.local), {c.parent.x + position.x, c.parent.y + position.y});
    EXPECT_FALSE(registry().any_of<Tags::LocalTransformInvalidated>(e.entity()));
  }
}

TEST_F(GeometryTest, ATransformPropChangeIsSeenAtTheNextQuery) {
  Element e = place(root(), "e", {0, 0}, {10, 10});
  e.setProp(kProp<"translateX">, Any(points(4)));
  EXPECT_EQ(e.getTransform().localTransform.elements[6], 4.0f);
  e.setProp(kProp<"translateX">, Any(points(6)));
  EXPECT_EQ(e.toScreen(Vec2{0, 0}), (Vec2{6, 0}));
  e.removeProp(kProp<"translateX">);
  EXPECT_EQ(e.getTransform().localTransform, Matrix3::identity());

  // An ancestor's pending rebuild happens on the way up as well.
  Element child = place(e, "child", {1, 0}, {5, 5});
  // Asked once before the change, so that the second answer cannot come from a first build: 1,
  // then 1 + 2 = 3.
  EXPECT_EQ(child.toScreen(Vec2{0, 0}), (Vec2{1, 0}));
  e.setProp(kProp<"translateX">, Any(points(2)));
  EXPECT_EQ(child.toScreen(Vec2{0, 0}), (Vec2{3, 0}));
  EXPECT_FALSE(registry().any_of<Tags::LocalTransformInvalidated>(e.entity()));
}

TEST_F(GeometryTest, ToLocalUndoesToScreenOnRotatedAndScaledElements) {
  Element outer = place(root(), "outer", {12, 7}, {120, 80}, {3, 9});
  outer.setProp(kProp<"anchorX">, Any(percent(50)));
  outer.setProp(kProp<"anchorY">, Any(percent(50)));
  outer.setProp(kProp<"rotateZ">, Any(Angle{30, Angle::Unit::kDegrees}));
  outer.setProp(kProp<"scaleY">, Any(points(1.5f)));
  Element inner = place(outer, "inner", {20, 10}, {40, 30});
  inner.setProp(kProp<"rotateZ">, Any(Angle{-1.1f, Angle::Unit::kRadians}));
  inner.setProp(kProp<"scaleX">, Any(percent(1)));  // 0.4
  inner.setProp(kProp<"translateY">, Any(points(5)));

  for (const Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{13.5f, -7.25f}, Vec2{40, 30}}) {
    // The leading colons pick GoogleTest's namespace; inside fyrne the plain name finds the test
    // support's.
    SCOPED_TRACE(::testing::PrintToString(std::pair(p.x, p.y)));
    expectNear(inner.toLocal(inner.toScreen(p)), p);
    expectNear(outer.toLocal(outer.toScreen(p)), p);
  }
  // Each way gives the box around a turned rectangle, so the round trip can come back larger. The
  // check asks that x from 0 to 10 is still covered, give or take 0.0001.
  const Rect box = inner.toLocal(inner.toScreen(Rect{{0, 0}, {10, 20}}));
  EXPECT_LE(box.xy.x, 0.0001f);
  EXPECT_GE(box.xy.x + box.wh.x, 9.9999f);
}

TEST_F(GeometryTest, ARectangleMapsToTheBoundingBoxOfItsImage) {
  Element e = place(root(), "e", {100, 100}, {10, 20});
  e.setProp(kProp<"rotateZ">, Any(Angle{90, Angle::Unit::kDegrees}));
  // Turned about (0, 0), the corner (10, 0) goes to (0, 10) and (0, 20) goes to (-20, 0). The box
  // runs from -20 to 0 and from 0 to 10, and the position (100, 100) makes that (80, 100) with
  // size 20 by 10.
  const Rect box = e.toScreen(Rect{{0, 0}, {10, 20}});
  EXPECT_NEAR(box.xy.x, 80, 1e-4);
  EXPECT_NEAR(box.xy.y, 100, 1e-4);
  EXPECT_NEAR(box.wh.x, 20, 1e-4);
  EXPECT_NEAR(box.wh.y, 10, 1e-4);
}

TEST_F(GeometryTest, AScaleOfZeroGivesNonFiniteLocalPoints) {
  Element e = place(root(), "e", {5, 5}, {10, 10});
  e.setProp(kProp<"scaleX">, Any(points(0)));
  // A matrix with a zero scale has no inverse. The result is not replaced by zeros: at least one
  // coordinate is infinite or NaN.
  const Vec2 local = e.toLocal(Vec2{6, 6});
  EXPECT_FALSE(std::isfinite(local.x) && std::isfinite(local.y));
}

TEST_F(GeometryTest, AnElementNotDisplayedGivesTheIdentityAndZeros) {
  Element shown = place(root(), "shown", {5, 5}, {10, 10});
  Element hidden = place(shown, "hidden", {5, 5}, {10, 10});
  // The mark sits on the parent alone, yet hidden counts as not displayed too. The third case,
  // loose, hangs under no root.
  registry().emplace<Tags::Undisplayed>(shown.entity());
  Element loose = make(kBoxTag, "loose");
  registry().emplace<TransformState>(loose.entity(), TransformState{.position = {7, 7}, .size = {3, 3}});

  for (const Element& e : {hidden, loose, shown}) {
    SCOPED_TRACE(e.id());
    EXPECT_EQ(e.getWorldTransform(), Matrix3::identity());
    // The points are zeros, not the (1, 1) that the identity matrix would yield.
    EXPECT_EQ(e.toScreen(Vec2{1, 1}), (Vec2{}));
    EXPECT_EQ(e.toLocal(Vec2{1, 1}), (Vec2{}));
    EXPECT_EQ(e.toScreen(Rect{{1, 1}, {2, 2}}), Rect{});
    EXPECT_EQ(e.toLocal(Rect{{1, 1}, {2, 2}}), Rect{});
  }
  EXPECT_EQ(loose.getLayoutRect(), (Rect{{7, 7}, {3, 3}})) << "the layout rectangle does not ask for display";
}

TEST_F(GeometryTest, RectanglesByBoxKind) {
  Element e = place(root(), "e", {4, 6}, {30, 20});
  auto& state = registry().get<TransformState>(e.entity());
  state.paddingRect = {{1, 2}, {28, 16}};
  state.contentRect = {{3, 4}, {20, 10}};
  state.overflowRect = {{0, 0}, {30, 90}};

  // The border box is the default kind and starts at (0, 0) in the element's own coordinates; the
  // layout rectangle further down has the same size, but at the element's position, (4, 6).
  EXPECT_EQ(e.getRect(), (Rect{{0, 0}, {30, 20}}));
  EXPECT_EQ(e.getRect(BoxKind::kBorder), (Rect{{0, 0}, {30, 20}}));
  EXPECT_EQ(e.getRect(BoxKind::kPadding), state.paddingRect);
  EXPECT_EQ(e.getRect(BoxKind::kContent), state.contentRect);
  EXPECT_EQ(e.getOverflowRect(), state.overflowRect);
  EXPECT_EQ(e.getLayoutRect(), (Rect{{4, 6}, {30, 20}}));

  Element fresh = addChild(root(), kBoxTag, "fresh");
  EXPECT_EQ(fresh.getRect(BoxKind::kContent), Rect{});
  EXPECT_FALSE(registry().any_of<TransformState>(fresh.entity())) << "reading creates nothing";

  const Element invalid;
  for (const BoxKind kind : {BoxKind::kBorder, BoxKind::kPadding, BoxKind::kContent}) {
    EXPECT_EQ(invalid.getRect(kind), Rect{});
  }
  EXPECT_EQ(invalid.getOverflowRect(), Rect{});
  EXPECT_EQ(invalid.getLayoutRect(), Rect{});
  EXPECT_EQ(invalid.getWorldTransform(), Matrix3::identity());
}

TEST_F(GeometryTest, ScrollRequestsNeedTheScrollableTag) {
  Element e = place(root(), "e", {0, 0}, {10, 10}, {1, 2});
  // Without the Scrollable tag the request is dropped, and the offset in TransformState still
  // counts.
  e.setScrollOffset({5, 5}, true);
  EXPECT_FALSE(registry().any_of<ScrollUpdaterState>(e.entity()));
  EXPECT_EQ(e.getScrollOffset(), (Vec2{1, 2}));
  EXPECT_EQ(Element{}.getScrollOffset(), Vec2{});
}

TEST_F(GeometryTest, ImmediateAndAnimatedScrolls) {
  Element e = place(root(), "e", {0, 0}, {10, 10}, {1, 2});
  registry().emplace<Tags::Scrollable>(e.entity());

  e.setScrollOffset({0, 40}, false);
  {
    const auto& updater = registry().get<ScrollUpdaterState>(e.entity());
    EXPECT_EQ(updater.current, (Vec2{1, 2})) << "an animated scroll starts from the present offset";
    EXPECT_EQ(updater.target, (Vec2{0, 40}));
    EXPECT_TRUE(updater.animated);
  }
  // The scroll pass moves the updater; the element reports where the updater is.
  registry().get<ScrollUpdaterState>(e.entity()).current = {0, 10};
  registry().emplace<Tags::ScrollUpdated>(e.entity());
  EXPECT_EQ(e.getScrollOffset(), (Vec2{0, 10}));

  // A new animated request during the animation goes on from (0, 10) and does not jump back to the
  // offset (1, 2) it began with.
  e.setScrollOffset({0, 60}, false);
  EXPECT_EQ(registry().get<ScrollUpdaterState>(e.entity()).current, (Vec2{0, 10})) << "kept while animating";
  EXPECT_TRUE(registry().any_of<Tags::ScrollUpdated>(e.entity()));

  // An immediate request ends the animation. Both points become (0, 80), and the new offset can be
  // read at once, without a scroll pass.
  e.setScrollOffset({0, 80}, true);
  const auto& updater = registry().get<ScrollUpdaterState>(e.entity());
  EXPECT_EQ(updater.current, (Vec2{0, 80}));
  EXPECT_EQ(updater.target, (Vec2{0, 80}));
  EXPECT_FALSE(updater.animated);
  EXPECT_FALSE(registry().any_of<Tags::ScrollUpdated>(e.entity()));
  EXPECT_EQ(e.getScrollOffset(), (Vec2{0, 80}));
}

TEST_F(GeometryTest, ScrollIntoViewRecordsTheLastRequest) {
  Element e = place(root(), "e", {0, 0}, {10, 10});
  e.scrollIntoView(true);
  {
    const auto& request = registry().get<Tags::ScrollIntoView>(e.entity());
    // Called without a rectangle, the request records a size of -1 by -1, which tells it from a
    // real, even an empty, rectangle.
    EXPECT_EQ(request.rect, (Rect{{0, 0}, {-1, -1}}));
    EXPECT_TRUE(request.immediate);
  }
  e.scrollIntoView(Rect{{2, 3}, {4, 5}}, false);
  const auto& request = registry().get<Tags::ScrollIntoView>(e.entity());
  EXPECT_EQ(request.rect, (Rect{{2, 3}, {4, 5}}));
  EXPECT_FALSE(request.immediate);

  Element{}.scrollIntoView(true);  // nothing to record on
}

// The present value of a transform prop in another unit, against the element's size.
TEST_F(GeometryTest, TransformLengthsConvertAgainstTheSize) {
  using Unit = Length::Unit;
  struct Case {
    const char* prop;
    Any value;  // empty: the prop's default
    float width;
    Unit target;
    Length expected;
  };
  // Percentages count against the width for x props and the height, 400, for y props: 40 of 200 is
  // 20%, and 10% of 400 is 40. A width of 0 gives 100%, not the result of a division by zero. Auto
  // as the target yields points. A value that does not convert, or none, counts as the default
  // scale of 1 point: 1 of 200 is 0.5%, 1 of 400 is 0.25%.
  const Case cases[] = {
      {"anchorX", Any(Length{40, Unit::kPoints}), 200, Unit::kPercentage, {20, Unit::kPercentage}},
      {"translateX", Any(Length{50, Unit::kPercentage}), 200, Unit::kPoints, {100, Unit::kPoints}},
      {"anchorX", Any(Length{30, Unit::kPoints}), 0, Unit::kPercentage, {100, Unit::kPercentage}},
      {"translateX", Any(Length{50, Unit::kPercentage}), 200, Unit::kAuto, {100, Unit::kPoints}},
      {"anchorX", Any(Length{7, Unit::kPercentage}), 200, Unit::kPercentage, {7, Unit::kPercentage}},
      {"scaleX", Any(std::string("wide")), 200, Unit::kPoints, {1, Unit::kPoints}},
      {"scaleX", Any(std::string("wide")), 200, Unit::kPercentage, {0.5f, Unit::kPercentage}},
      {"scaleY", Any(), 200, Unit::kPercentage, {0.25f, Unit::kPercentage}},
      {"anchorY", Any(Length{10, Unit::kPercentage}), 200, Unit::kPoints, {40, Unit::kPoints}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.prop) + " to unit " + std::to_string(static_cast<int>(row.target)));
    Element e = place(root(), "e", {0, 0}, {row.width, 400});
    // Hashed at run time, since kProp takes its name as a template argument and the table's names
    // are plain strings.
    const auto id = static_cast<PropId>(hashStringId(row.prop));
    if (!row.value.empty()) {
      e.setProp(id, row.value);
    }
    const std::optional<Length> converted = registry().get<TransformState>(e.entity()).convertLength(e, id, row.target);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->unit, row.expected.unit);
    EXPECT_FLOAT_EQ(converted->value, row.expected.value);
  }
}

using GeometryDeathTest = GeometryTest;

// GoogleTest runs suites whose name ends in DeathTest before the others; the alias gives that name
// to the same fixture.
TEST_F(GeometryDeathTest, TheTransformOfAnInvalidElementIsAProgrammingError) {
  // The statement runs in a child process, which must exit with code 1. The pattern is matched
  // against its error output, so assertions have to be sent there before getTransform() is called.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        Element{}.getTransform();
      },
      ::testing::ExitedWithCode(1), "isValid\\(\\)");
}

}  // namespace
}  // namespace fyrne::gui
