/*
 * Drives the set-up interface of an element, ElementPrototype, and checks what it leaves in the
 * registry and in the Yoga node: the default slot, the layouter and the renderer. The helpers at
 * the top supply a box prototype and a layouter with a fixed measure function. Since installing
 * something already marks the element, the tests first run a layout and remove the tags, and only
 * then make the call whose effect they check. Misuse that must end the process is covered by the
 * death tests.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/ElementState.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include <optional>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::ElementState;
using detail::YogaNodeState;
using testing::ElementTreeTest;
using testing::kBoxTag;
using testing::kRowTag;

using PrototypeDeathTest = ElementTreeTest;

// The prototype carries the box type whatever tag the element has, so it suits the elements made
// with kBoxTag here.
ElementPrototype prototypeOf(const Element& element) {
  return ElementPrototype{element, GuiDb::instance().getElementType(kBoxTag)};
}

std::optional<gfx::Vector2<float>> measureTen(Element, std::optional<float> width, bool, std::optional<float>, bool) {
  // Without an offered width the answer is 10 by 10. That 10 is what proves further down that Yoga
  // really asked the layouter.
  return gfx::Vector2<float>{width.value_or(10), 10};
}

// Each call builds a new object around the same function pointer, so two results are equal in
// content though they are different objects.
ElementPrototype::Layouter measuredLayouter() {
  ElementPrototype::Layouter layouter;
  layouter.measure = &measureTen;
  return layouter;
}

TEST_F(ElementTreeTest, DefaultSlotTakesSelfAFreshElementOrADescendant) {
  const Element owner = addChild(root(), kBoxTag, "owner");
  const Element inner = addChild(owner, kBoxTag, "inner");
  const Element deeper = addChild(inner, kBoxTag, "deeper");
  const Element fresh = make(kBoxTag, "fresh");
  // The three accepted kinds are the owner itself, an element that has no parent yet, and a
  // descendant two levels down.
  for (const Element& slot : {owner, fresh, deeper}) {
    SCOPED_TRACE(slot.id());
    prototypeOf(owner).setDefaultSlot(slot);
    EXPECT_EQ(owner.children().target(), slot);
  }
  // An invalid element clears the slot, after which the owner has no valid children list.
  prototypeOf(owner).setDefaultSlot(Element{});
  EXPECT_EQ(registry().get<ElementState>(owner.entity()).slotTarget, detail::kNullEntity);
  EXPECT_FALSE(owner.children().valid());
}

TEST_F(PrototypeDeathTest, DefaultSlotRefusesAnUnrelatedPlacedElement) {
  const Element owner = addChild(root(), kBoxTag, "owner");
  const Element other = addChild(root(), kBoxTag, "other");
  // The statement runs in a child process, so switching the assertion output there does not affect
  // this one. The process must exit with code 1 and print the given text.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        prototypeOf(owner).setDefaultSlot(other);
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\"");
}

TEST_F(ElementTreeTest, SameLayouterTwiceChangesNothing) {
  const Element e = addChild(root(), kBoxTag, "E");
  prototypeOf(e).setLayouter(measuredLayouter());
  YGNodeRef node = registry().get<YogaNodeState>(e.entity()).node();
  EXPECT_TRUE(YGNodeIsDirty(node));
  // Calculating the layout clears the dirty flag, and the tag is removed by hand. Both are then
  // known to be off, so the second setLayouter call would be seen if it set either of them.
  YGNodeCalculateLayout(node, YGUndefined, YGUndefined, YGDirectionLTR);
  EXPECT_EQ(YGNodeLayoutGetWidth(node), 10.0f) << "the measure callback asks the layouter";
  registry().remove<Tags::LayoutInvalidated>(e.entity());

  prototypeOf(e).setLayouter(measuredLayouter());
  EXPECT_FALSE(YGNodeIsDirty(node));
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(e.entity()));
}

TEST_F(PrototypeDeathTest, MeasuredFlexContainerDies) {
  const Element e = make(kBoxTag, "E");
  ElementPrototype::Layouter layouter = measuredLayouter();
  layouter.isFlexContainer = true;
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        prototypeOf(e).setLayouter(layouter);
      },
      ::testing::ExitedWithCode(1), "Measured element can't be a flex container");
}

TEST_F(ElementTreeTest, InvalidateLayoutOfAFixedSizeFlexChildDoesNothing) {
  const Element row = addChild(root(), kRowTag, "row");
  const Element e = make(kBoxTag, "E");
  prototypeOf(e).setLayouter(measuredLayouter());
  row.children().append(e);
  YGNodeRef node = registry().get<YogaNodeState>(e.entity()).node();
  YGNodeStyleSetWidth(node, 20);
  YGNodeStyleSetHeight(node, 30);
  // The layout is calculated from the row, the parent of the node, because a flex child gets its
  // size from there. It also clears the dirty flag before the call under test.
  YGNodeCalculateLayout(registry().get<YogaNodeState>(row.entity()).node(), YGUndefined, YGUndefined, YGDirectionLTR);
  registry().remove<Tags::LayoutInvalidated>(e.entity());

  Element{e}.invalidateLayout();
  EXPECT_FALSE(YGNodeIsDirty(node));
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(e.entity()));

  // Changing the height style makes the node dirty by itself, so the layout is calculated once
  // more. Otherwise the check below would pass without invalidateLayout doing anything.
  YGNodeStyleSetHeightAuto(node);
  YGNodeCalculateLayout(registry().get<YogaNodeState>(row.entity()).node(), YGUndefined, YGUndefined, YGDirectionLTR);
  Element{e}.invalidateLayout();
  EXPECT_TRUE(YGNodeIsDirty(node)) << "its height now depends on its content";
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(e.entity())) << "a flex child is no layout root";
}

TEST_F(ElementTreeTest, RendererInvalidationCollectsFlags) {
  const Element plain = addChild(root(), kBoxTag, "plain");
  detail::ElementImpl::invalidateRenderer(plain, 4, true);
  EXPECT_FALSE(registry().any_of<Tags::RendererStateInvalidated>(plain.entity())) << "no renderer";

  const Element drawn = addChild(root(), kBoxTag, "drawn");
  ElementPrototype::Renderer renderer;
  // A hit test only: installing the renderer calls none of it.
  renderer.hitTest = [](Element, gfx::Vector2<float>) { return false; };
  prototypeOf(drawn).setRenderer(renderer);
  EXPECT_TRUE(registry().any_of<Tags::RendererSizeInvalidated>(drawn.entity()));
  // Installing the renderer asks for a new size. The tag is removed so that the last check shows
  // that the two calls with false do not ask again.
  registry().remove<Tags::RendererSizeInvalidated>(drawn.entity());
  detail::ElementImpl::invalidateRenderer(drawn, 1, false);
  detail::ElementImpl::invalidateRenderer(drawn, 4, false);
  // The flags of both calls are joined: 1 and 4 give 5.
  EXPECT_EQ(registry().get<Tags::RendererStateInvalidated>(drawn.entity()).flags, 5u);
  EXPECT_FALSE(registry().any_of<Tags::RendererSizeInvalidated>(drawn.entity()));
  prototypeOf(drawn).setRenderer(renderer);
}

}  // namespace
}  // namespace fyrne::gui
