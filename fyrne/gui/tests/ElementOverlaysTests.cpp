#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/ModalElementAppendedEvent.h>
#include <fyrne/gui/events/ModalElementRemovedEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/DependencyState.h"
#include "registry/TrackingPositioner.h"
#include "support/ElementIds.h"
#include "support/ElementTreeFixture.h"
#include "support/EventLog.h"

namespace fyrne::gui {
namespace {

using testing::kTabIndex;
using testing::ElementTreeTest;
using testing::EventLog;
using testing::kBoxTag;

constexpr auto kLeft = static_cast<PropId>(StringId{"left"}.value);

// An anchor in a holder under the body, both tab stops, and content to show.
class ElementOverlaysTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    holder = addChild(root(), kBoxTag, "holder");
    holder.setProp(kTabIndex, Any(0));
    anchor = addChild(holder, kBoxTag, "anchor");
    anchor.setProp(kTabIndex, Any(0));
    content = make(kBoxTag, "content");
    content.setProp(kTabIndex, Any(0));
  }

  // The layers above the body.
  int layerCount() { return root().domChildren().size() - 1; }
  Element topLayer() { return root().domChildren().back(); }

  Element holder;
  Element anchor;
  Element content;
};

TEST_F(ElementOverlaysTest, AModalShowsItsContentInAPositionerOnANewLayer) {
  EventLog log;
  log.listen<events::ModalElementAppendedEvent>(root());
  struct Case {
    PositioningRule rule;
    bool tracks;
  };
  for (const Case& c : {Case{PositioningRule::kFullscreen, false}, Case{PositioningRule::kBelowOrAbove, true}}) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    anchor.appendModal(content, c.rule, true);
    ASSERT_EQ(layerCount(), 1);
    const Element layer = topLayer();
    const Element positioner = layer.children().front();
    EXPECT_EQ(positioner.tag(), "positioner");
    EXPECT_EQ(positioner.domChildren().front(), content);
    EXPECT_EQ(layer.getProp(static_cast<PropId>(StringId{"value"}.value)).tryConvert<Element>(), content);
    const auto* tracking = registry().try_get<gui::detail::TrackingPositioner>(positioner.entity());
    EXPECT_EQ(tracking != nullptr, c.tracks);
    if (tracking != nullptr) {
      EXPECT_EQ(tracking->target, anchor.entity());
      EXPECT_EQ(tracking->rule, c.rule);
      EXPECT_TRUE(tracking->matchWidth && tracking->matchHeight);
    } else {
      EXPECT_EQ(positioner.getProp(kLeft).tryConvert<Length>(), (Length{0.0f, Length::Unit::kPoints}));
    }
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ModalElementAppendedEvent #root"}));
    EXPECT_TRUE(content.focused()) << "focus moves into the modal";
    EXPECT_EQ(content.owner(), anchor);
    EXPECT_EQ(holder.owner(), root());

    ASSERT_TRUE(Element{layer}.removeFromParent());
    EXPECT_EQ(layerCount(), 0);
    EXPECT_TRUE(anchor.focused()) << "and back to the anchor";
  }
  anchor.appendModal(anchor, PositioningRule::kDefault, true);
  anchor.appendModal(Element{}, PositioningRule::kDefault, true);
  make(kBoxTag, "detached").appendModal(content, PositioningRule::kDefault, true);
  EXPECT_EQ(layerCount(), 0) << "no modal of the anchor itself, of nothing, or on a detached anchor";
}

TEST_F(ElementOverlaysTest, DismissingAModal) {
  struct Case {
    const char* name;
    bool dismissable;
    bool press;  // a mouse press, else a key
    KeyCode key;
    std::uint32_t mods;
    bool closes;
    bool handled;
  };
  const std::uint32_t shift = static_cast<std::uint32_t>(KeyModifier::kShift);
  const Case cases[] = {
      {"press", true, true, {}, 0, true, true},
      {"escape", true, false, KeyCode::kEscape, 0, true, true},
      {"shift escape", true, false, KeyCode::kEscape, shift, false, false},
      {"return", true, false, KeyCode::kReturn, 0, false, false},
      {"press on a fixed modal", false, true, {}, 0, false, true},
      {"escape on a fixed modal", false, false, KeyCode::kEscape, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anchor.appendModal(content, PositioningRule::kDefault, c.dismissable);
    ASSERT_EQ(layerCount(), 1);
    Element handledBy;
    if (c.press) {
      handledBy = content.dispatchEvent(events::MouseDownEvent{});
    } else {
      events::KeyDownEvent key;
      key.keyCode = c.key;
      key.mods.bits = c.mods;
      handledBy = content.dispatchEvent(key);
    }
    EXPECT_EQ(layerCount(), c.closes ? 0 : 1);
    EXPECT_EQ(handledBy.isValid(), c.handled);
    if (c.closes) {
      EXPECT_TRUE(anchor.focused());
    }
    if (layerCount() > 0) {
      topLayer().removeFromParent();
    }
  }
}

TEST_F(ElementOverlaysTest, RemovingTheAnchorRemovesTheModal) {
  EventLog log;
  log.listen<events::ModalElementRemovedEvent>(root());
  anchor.appendModal(content, PositioningRule::kBelowOrAbove, true);
  ASSERT_TRUE(content.focused());
  ASSERT_TRUE(anchor.focus(true));
  ASSERT_TRUE(anchor.removeFromParent());
  EXPECT_EQ(layerCount(), 0);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"ModalElementRemovedEvent #root"}));
  EXPECT_TRUE(holder.focusedVisible()) << "the anchor's own removal hands its focus to its parent";
  EXPECT_FALSE(registry().any_of<gui::detail::DependencyState>(holder.entity()));
}

TEST_F(ElementOverlaysTest, OverlaysGoWithTheirAnchorsAncestorsAndContent) {
  Element first = addChild(anchor, kBoxTag, "first");
  Element second = addChild(anchor, kBoxTag, "second");
  Element other = make(kBoxTag, "other");
  first.appendOverlay(content, PositioningRule::kAboveOrBelow);
  second.appendOverlay(other, PositioningRule::kFullscreen);
  EXPECT_EQ(layerCount(), 0) << "overlays are no layers";
  ASSERT_EQ(root().children().size(), 3) << "the holder and the two positioners";
  EXPECT_EQ(content.parent().tag(), "positioner");
  EXPECT_EQ(content.owner(), first);
  EXPECT_FALSE(content.focused()) << "an overlay moves no focus";

  ASSERT_TRUE(Element{anchor}.removeFromParent());
  EXPECT_EQ(root().children().size(), 1) << "both overlays went with the element above their anchors";
  for (const Element& element : {root(), holder, anchor, first, second}) {
    EXPECT_FALSE(registry().any_of<gui::detail::DependencyState>(element.entity())) << element.id();
  }

  holder.children().append(anchor);
  first.appendOverlay(content, PositioningRule::kDefault);
  ASSERT_EQ(root().children().size(), 2);
  ASSERT_TRUE(content.removeFromParent());
  EXPECT_EQ(root().children().size(), 1) << "the overlay went with its content";
}

}  // namespace
}  // namespace fyrne::gui
