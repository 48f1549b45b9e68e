/*
 * Drives a 300 x 300 scroll view through DOM updates and checks the offset it reaches, the scroll
 * events it sends and the registry state left behind. SetUp builds the tree and runs one update,
 * so layout sizes exist before a test begins. A test then sets an offset or asks for an item to be
 * revealed, runs dom->update(), and reads scrollOffset from the element's transform. With 1,000
 * points of content in a view of 300, the offset ranges from 0 to 700.
 */
#include <fyrne/gui/events/ElementScrollEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>

#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/Tags.h"
#include "support/DomFixture.h"
#include "support/EventLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using testing::DomTest;
using testing::EventLog;
using testing::kFlexTag;
using testing::kLeafTag;

using Vec = gfx::Vector2<float>;

// A scroll view of 300 x 300 whose content column is 1,000 points tall: ten items of 100.
class DomScrollingTest : public DomTest {
protected:
  void SetUp() override {
    DomTest::SetUp();
    view = scrollView("view");
    dom->setViewport({800, 600}, 1.0f);
    // The first test reads overflowRect without an update of its own, so layout has to run here.
    dom->update();
  }

  Element scrollView(const std::string& name) {
    Element scroller = addRoot(body(), kFlexTag, name);
    setSize(scroller, 300, 300);
    YGNodeStyleSetOverflow(nodeOf(scroller), YGOverflowScroll);
    registry().emplace<Tags::Scrollable>(scroller.entity());
    Element column = addChild(scroller, kFlexTag, name + "-content");
    setSize(column, 300, 1000);
    // Without shrinking, the column keeps its 1,000 points. If it were squeezed to the view's
    // height, there would be nothing to scroll.
    YGNodeStyleSetFlexShrink(nodeOf(column), 0);
    for (int i = 0; i < 10; ++i) {
      setSize(addChild(column, kLeafTag, name + std::to_string(i)), 300, 100);
    }
    return scroller;
  }

  // The view's first child is the content column, and the items are that column's children. The
  // index must be 0 to 9, as std::next does not check the range.
  Element item(int index) { return *std::next((*view.children().begin()).children().begin(), index); }
  Vec offset(const Element& element) { return transform(element).scrollOffset; }

  // The offsets the view's scroll events carried.
  std::vector<float> listenScrolls(EventLog& log, std::vector<float>& offsets) {
    // The handler keeps a reference to the caller's vector, so that vector must live as long as
    // scroll events can still arrive.
    log.listen<events::ElementScrollEvent>(view, [&](const events::GuiEvent& event) {
      offsets.push_back(static_cast<const events::ElementScrollEvent&>(event).childOffset.y);
    });
    return offsets;
  }

  Element view;
};

TEST_F(DomScrollingTest, ImmediateTargetIsClampedToTheContent) {
  EXPECT_EQ(transform(view).overflowRect, (gfx::Rect<float>{{0, 0}, {300, 1000}}));
  view.setScrollOffset({0, 10000}, true);
  dom->update();
  // 1000 of content minus 300 of view leaves 700 as the largest offset.
  EXPECT_EQ(offset(view), (Vec{0, 700}));
  // Both axes stop at 0. Horizontally there is no range at all, since the content is as wide as
  // the view.
  view.setScrollOffset({-50, -20}, true);
  dom->update();
  EXPECT_EQ(offset(view), (Vec{0, 0}));
}

TEST_F(DomScrollingTest, AnimatedScrollCoversAShareOfTheRestPerUpdateAndSnaps) {
  EventLog log;
  std::vector<float> events;
  listenScrolls(log, events);
  gfx.frameSeconds = 0.02;  // 24·dt = 0.48 of the remaining distance
  view.setScrollOffset({0, 10000}, false);
  EventLog moves;
  moves.listen<events::MouseMoveEvent>(view);
  dom->updateMousePosition({10, 10}, {});
  // Placing the pointer may itself log a move. Taking it here leaves the loop counting just the
  // moves that updates cause.
  moves.take();
  // Unrounded model of the animation. The offset on the element is this value rounded, so the
  // fractions have to be carried here: 0, 336, 510.72, 601.57 is seen as 0, 336, 511, 602.
  float current = 0;
  std::vector<float> expected;
  for (int frame = 0; frame < 40; ++frame) {
    dom->update();
    // The gap shrinks to 0.52 of itself per frame and would never quite close, so a rest of 0.01
    // or less is jumped. That happens in the 19th frame. The rounded offset already reads 700 from
    // the 12th, yet hover moves go on until the jump.
    if (std::abs(700 - current) <= 0.01f) {
      current = 700;
    } else {
      current += (700 - current) * 0.48f;
    }
    const float snapped = std::round(current);
    // An event is expected only when the rounded offset changes, so frames that round to the same
    // value add nothing.
    if (expected.empty() || expected.back() != snapped) {
      expected.push_back(snapped);
    }
    ASSERT_FLOAT_EQ(offset(view).y, snapped) << frame;
    // While the offset moves, hover is tested again each update: the view under the still
    // pointer hears a move.
    EXPECT_EQ(moves.take().size(), current != 700 ? 1U : 0U) << frame;
  }
  EXPECT_EQ(events, expected);
  // The state component stays on the view after arrival. What ends is its animated flag.
  EXPECT_FALSE(registry().get<detail::ScrollUpdaterState>(view.entity()).animated);
}

TEST_F(DomScrollingTest, ScrollStartedByAListenerIsServedInTheSameUpdate) {
  Element other = scrollView("other");
  dom->update();
  EventLog log;
  log.listen<events::ElementScrollEvent>(view, [&](const events::GuiEvent&) { other.setScrollOffset({0, 50}, true); });
  // One request is pending when the update starts. The second, for the other view, is made by the
  // listener while that update runs, and must not wait for the next one.
  view.setScrollOffset({0, 100}, true);
  dom->update();
  EXPECT_EQ(offset(view), (Vec{0, 100}));
  EXPECT_EQ(offset(other), (Vec{0, 50}));
}

TEST_F(DomScrollingTest, ScrollIntoViewRevealsWithTheLeastMove) {
  struct Case {
    const char* name;
    int item;
    gfx::Rect<float> rect;
    float start;
    float expected;
  };
  // Items span 100 points each, and a rect of size -1 x -1 acts as the whole item. Item 5 covers
  // 500 to 600, so its bottom meets the view's at 600 - 300 = 300. Item 1 starts at 100, above a
  // view at 400, so the offset becomes 100. The last rect covers 50 to 450 and already fills the
  // view's 120 to 420, so no move would show more of it.
  const Case cases[] = {
      {"visible", 2, {{0, 0}, {-1, -1}}, 0, 0},
      {"below aligns the bottom", 5, {{0, 0}, {-1, -1}}, 0, 300},
      {"above aligns the top", 1, {{0, 0}, {-1, -1}}, 400, 100},
      {"taller and partly visible keeps the offset", 2, {{0, -150}, {300, 400}}, 120, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so each starts by putting the offset where it needs it.
    view.setScrollOffset({0, c.start}, true);
    dom->update();
    item(c.item).scrollIntoView(c.rect, true);
    dom->update();
    EXPECT_EQ(offset(view).y, c.expected);
    // The request is a tag that the update consumes. If it stayed, later updates would serve it
    // again.
    EXPECT_FALSE(registry().any_of<Tags::ScrollIntoView>(item(c.item).entity()));
  }
}

// The plain element is a root under the body, with no scroll view above it. Its request has to
// disappear in the update all the same, and must not move the unrelated view.
TEST_F(DomScrollingTest, RequestWithoutAScrollableAncestorIsDropped) {
  Element plain = addRoot(body(), kLeafTag, "plain");
  setSize(plain, 10, 10);
  dom->update();
  plain.scrollIntoView(false);
  dom->update();
  EXPECT_FALSE(registry().any_of<Tags::ScrollIntoView>(plain.entity()));
  EXPECT_EQ(offset(view), (Vec{0, 0}));
}

TEST_F(DomScrollingTest, RemovingScrollableResetsTheOffset) {
  view.setScrollOffset({0, 200}, true);
  dom->update();
  ASSERT_EQ(offset(view), (Vec{0, 200}));
  registry().remove<Tags::Scrollable>(view.entity());
  // No update runs between the removal and these checks: removing the tag resets the offset and
  // drops the updater state at once.
  EXPECT_EQ(offset(view), (Vec{0, 0}));
  EXPECT_FALSE(registry().any_of<detail::ScrollUpdaterState>(view.entity()));
}

}  // namespace
}  // namespace fyrne::gui
