/*
 * Checks how focus moves through the tree, which events it sends in what order, and how the tab
 * order steps from element to element. The state lies on the document root: focusChain runs from
 * the root down to the element that took the focus, focusPath from the element that was asked up
 * to the root. A move reports where the old and the new chain differ, so shared ancestors hear
 * nothing. focus() returns whether some element took the focus, which may be an ancestor of the
 * one called.
 */
#include <fyrne/StringId.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/events/BlurEvent.h>
#include <fyrne/gui/events/FocusEvent.h>
#include <fyrne/gui/events/FocusInEvent.h>
#include <fyrne/gui/events/FocusOutEvent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "support/ElementIds.h"
#include "support/ElementTreeFixture.h"
#include "support/EventLog.h"

namespace fyrne::gui {
namespace {

using testing::kTabIndex;
using testing::ElementTreeTest;
using testing::EventLog;
using testing::kBoxTag;

constexpr auto kModalTag = static_cast<TagId>(StringId{"#modal"}.value);

// Under the body: A (A1) and B (B1), all four tab stops, their focus events logged.
class ElementFocusTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    a = addStop(root(), "A");
    a1 = addStop(a, "A1");
    b = addStop(root(), "B");
    b1 = addStop(b, "B1");
    // The body is not listened to, so no expected event list names it even though it is part of
    // the focus chain.
    for (const Element& element : {root(), a, a1, b, b1}) {
      log.listen<events::BlurEvent>(element);
      log.listen<events::FocusOutEvent>(element);
      log.listen<events::FocusInEvent>(element);
      log.listen<events::FocusEvent>(element, [this](const events::GuiEvent& event) {
        visibleFlags.push_back(static_cast<const events::FocusEvent&>(event).focusVisible);
      });
    }
  }

  Element addStop(const Element& parent, const std::string& name) {
    Element element = addChild(parent, kBoxTag, name);
    element.setProp(kTabIndex, Any(0));
    return element;
  }

  const gui::detail::RootNodeState& rootState() { return registry().get<gui::detail::RootNodeState>(root().entity()); }

  std::vector<std::string> ids(const std::vector<gui::detail::GuiEntity>& entities) {
    std::vector<std::string> names;
    for (gui::detail::GuiEntity entity : entities) {
      names.push_back(Element{&registry(), entity}.id());
    }
    return names;
  }

  Element a, a1, b, b1;
  EventLog log;
  std::vector<bool> visibleFlags;
};

TEST_F(ElementFocusTest, MovingFocusBlursThenLeavesThenEntersThenFocuses) {
  EXPECT_TRUE(a1.focus(false));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"FocusInEvent #root", "FocusInEvent A", "FocusInEvent A1",
                                                  "FocusEvent A1"}));
  EXPECT_TRUE(b1.focus(true));
  // The root stays in the chain and is silent. Leaving is reported from the top down, A before A1,
  // just as entering is, and the blur comes before it all.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"BlurEvent A1", "FocusOutEvent A", "FocusOutEvent A1",
                                                  "FocusInEvent B", "FocusInEvent B1", "FocusEvent B1"}));
  EXPECT_EQ(ids(rootState().focusChain), (std::vector<std::string>{"#root", "#body", "B", "B1"}));
  EXPECT_TRUE(b1.focusedVisible());
  EXPECT_TRUE(b.focused());
  EXPECT_FALSE(a1.focused());
  EXPECT_FALSE(a1.focusedVisible());
  EXPECT_EQ(visibleFlags, (std::vector<bool>{false, true}));
}

TEST_F(ElementFocusTest, RefocusingOnlyTogglesTheVisibleFlag) {
  ASSERT_TRUE(b1.focus(true));
  log.take();
  visibleFlags.clear();
  EXPECT_TRUE(b1.focus(false));
  // Both chains are the same, so nothing leaves or enters; the changed flag alone causes one more
  // FocusEvent.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"FocusEvent B1"}));
  EXPECT_EQ(visibleFlags, (std::vector<bool>{false}));
  EXPECT_FALSE(b1.focusedVisible());
  EXPECT_TRUE(b1.focus(false));
  EXPECT_TRUE(log.take().empty()) << "the same flag sends nothing";
  EXPECT_EQ(ids(rootState().focusPath), (std::vector<std::string>{"B1", "B", "#body", "#root"}));
}

TEST_F(ElementFocusTest, AFocusHandlerCannotMoveTheFocus) {
  // Starts as true, so the check for false also proves that the handler ran.
  bool nested = true;
  log.listen<events::FocusEvent>(b1, [&](const events::GuiEvent&) { nested = a.focus(false); });
  EXPECT_TRUE(b1.focus(false));
  EXPECT_FALSE(nested);
  EXPECT_TRUE(b1.focused());
  EXPECT_FALSE(a.focused());
  EXPECT_TRUE(a.focus(false)) << "the guard is lifted afterwards";
}

// The body and the modal layers are focusable (tabIndex -1); a tree root of its own under the
// document root is not.
TEST_F(ElementFocusTest, NoFocusableAncestorClearsTheChain) {
  // Appended to the DOM children directly, since addChild on the root would place it in the body,
  // which would then take the focus.
  const Element top = make(kBoxTag, "top");
  root().domChildren().append(top);
  registry().emplace<gui::detail::Tags::RootNode>(top.entity());
  Element loose = addChild(top, kBoxTag, "loose");
  EXPECT_TRUE(addChild(root(), kBoxTag, "inBody").focus(false)) << "the body takes it";
  ASSERT_TRUE(a1.focus(true));
  log.take();
  // The call returns false yet still clears the old focus. There is no new chain, so this time the
  // root leaves as well and is the first to hear it.
  EXPECT_FALSE(loose.focus(false));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"BlurEvent A1", "FocusOutEvent #root", "FocusOutEvent A",
                                                  "FocusOutEvent A1"}));
  EXPECT_TRUE(rootState().focusChain.empty());
  EXPECT_FALSE(root().focused());
  EXPECT_FALSE(a1.focusedVisible());
}

TEST_F(ElementFocusTest, AnUnfocusableElementFocusesItsNearestFocusableAncestor) {
  const Element inner = addChild(a1, kBoxTag, "inner");
  Element innermost = addChild(inner, kBoxTag, "innermost");
  EXPECT_TRUE(innermost.focus(true));
  EXPECT_TRUE(a1.focusedVisible());
  EXPECT_FALSE(inner.focused());
  // The path keeps the element that was asked, innermost, while the focus itself sits on A1, the
  // first above it with a tabIndex.
  EXPECT_EQ(ids(rootState().focusPath), (std::vector<std::string>{"innermost", "inner", "A1", "A", "#body", "#root"}));
}

TEST_F(ElementFocusTest, DetachedOrInvalidElementsTakeNoFocus) {
  EXPECT_FALSE(Element{}.focus(true));
  Element detached = make(kBoxTag, "detached");
  detached.setProp(kTabIndex, Any(0));
  EXPECT_FALSE(detached.focus(true));
  EXPECT_FALSE(a.blur()) << "not focused";
  ASSERT_TRUE(a1.focus(true));
  EXPECT_TRUE(a1.blur());
  EXPECT_TRUE(a.focusedVisible()) << "blur hands the focus and its flag to the parent";
}

TEST_F(ElementFocusTest, RemovingTheFocusedElementFocusesItsParent) {
  ASSERT_TRUE(a1.focus(true));
  log.take();
  ASSERT_TRUE(a1.removeFromParent());
  // A is already in the chain, so it gets no FocusInEvent, just the FocusEvent that makes it the
  // focused element.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"BlurEvent A1", "FocusOutEvent A1", "FocusEvent A"}));
  EXPECT_TRUE(a.focusedVisible());
}

// A tree root R (a layer of the document) with A (A1) and B (B1), every one a tab stop.
class TabOrderTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    // The layer stands beside the body, not in it. Its RootNode tag makes it the top of a tree, so
    // the tab order comes round within R and leaves the body out.
    r = make(kModalTag, "R");
    root().domChildren().append(r);
    registry().emplace<gui::detail::Tags::RootNode>(r.entity());
  }

  Element r;
};

TEST_F(TabOrderTest, StepsWalkTheTreeInDocumentOrderAndComeRound) {
  r.setProp(kTabIndex, Any(0));
  Element a = addChild(r, kBoxTag, "A");
  Element a1 = addChild(a, kBoxTag, "A1");
  Element b = addChild(r, kBoxTag, "B");
  const Element b1 = addChild(b, kBoxTag, "B1");
  for (Element element : {a, a1, b, b1}) {
    element.setProp(kTabIndex, Any(0));
  }
  struct Case {
    Element (Element::*step)() const;
    std::vector<std::string> order;
  };
  // Document order is R, A, A1, B, B1. Forward from A, the walk passes the end and comes back
  // through R. Backward, the step before A is B1, so R shows up going forward but not going back.
  const Case cases[] = {
      {&Element::nextFocusable, {"A1", "B", "B1", "R", "A"}},
      {&Element::previousFocusable, {"B1", "B", "A1", "A", "B1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order;
    for (Element at = a; order.size() < c.order.size();) {
      at = (at.*c.step)();
      order.push_back(at.id());
    }
    EXPECT_EQ(order, c.order);
  }

  b.setProp(kTabIndex, Any(-1));
  a1.setProp(static_cast<PropId>(StringId{"disabled"}.value), Any(true));
  // From A the walk passes A1, which is disabled, and B, whose -1 takes out B itself but not its
  // child B1.
  EXPECT_EQ(a.nextFocusable(), b1) << "neither a disabled element nor one out of the tab order is a stop";
}

TEST_F(TabOrderTest, WithoutTabStopsTheNextElementIsOneStepAhead) {
  const Element p = addChild(r, kBoxTag, "P");
  const Element q = addChild(r, kBoxTag, "Q");
  // No tabIndex has been set under R, so the step falls back to the neighbour in the tree.
  EXPECT_EQ(p.nextFocusable(), q);
  EXPECT_EQ(q.previousFocusable(), p);
  EXPECT_FALSE(Element{}.nextFocusable().isValid());
  EXPECT_FALSE(make(kBoxTag, "detached").nextFocusable().isValid()) << "no root";
}

}  // namespace
}  // namespace fyrne::gui
