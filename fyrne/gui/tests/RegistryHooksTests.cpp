/*
 * Edits the registry directly and checks which reactions follow at once and which wait for
 * dom->update(). The interaction and blur tests walk tables of small functions, change one marker
 * per row and read the pending mask or the focus straight after, with no update between. The later
 * tests give work to an element that cannot take it yet, because it has no renderer, is hidden or
 * is detached. They run updates, make the element ready and then look for the work in the DOM log
 * or in what a listener recorded. Logs and records are cleared just before the updates they judge.
 */
#include <fyrne/gui/ElementHandle.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>

#include "registry/DependencyState.h"
#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "support/DomFixture.h"
#include "support/ElementIds.h"
#include "support/EventLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The DOM's reactions to registry changes, and the markers whose work waits for its element.

namespace fyrne::gui {
namespace {

using testing::kTabIndex;
using detail::GuiEntity;
using detail::GuiRegistry;
namespace Tags = detail::Tags;
using testing::DomTest;
using testing::domLog;
using testing::EventLog;
using testing::kBoxTag;
using testing::kDrawnTag;

class RegistryHooksTest : public DomTest {
protected:
  // A tab stop under `parent`.
  Element addStop(const Element& parent, const std::string& name) {
    Element element = addChild(parent, kBoxTag, name);
    element.setProp(kTabIndex, Any(0));
    return element;
  }
  // The pending state change's mask; -1 without one.
  long long maskOf(const Element& element) {
    // The mask is widened before it is returned, so its top bit cannot turn it negative:
    // 0x80000000 comes back as 2147483648 and stays distinct from -1. A result of 0 means that a
    // change is pending with no bits set.
    const auto* marker = registry().try_get<Tags::ElementStateInvalidated>(element.entity());
    return marker != nullptr ? static_cast<long long>(marker->changeMask) : -1;
  }
};

// An interaction marker changes the pending state change, never its mask.
struct MarkerCase {
  const char* name;
  // Runs on an element whose state mark has just been removed, so a row starts unmarked unless
  // this function marks it.
  void (*arrange)(GuiRegistry& registry, GuiEntity entity);
  void (*change)(GuiRegistry& registry, GuiEntity entity);
  // The mask expected afterwards; 0 still demands that the marker is there.
  long long mask;
};

const MarkerCase kMarkerCases[] = {
    {"Hovered removed from a marked element",
     [](GuiRegistry& r, GuiEntity e) {
       r.emplace<Tags::Hovered>(e);
       // get needs an existing component, so this line also relies on the Hovered just added
       // having marked the state.
       r.get<Tags::ElementStateInvalidated>(e).changeMask = 0x80000000u;
     },
     [](GuiRegistry& r, GuiEntity e) { r.remove<Tags::Hovered>(e); }, 0x80000000LL},
    {"Hovered added to an unmarked element", [](GuiRegistry&, GuiEntity) {},
     [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Hovered>(e); }, 0},
    {"Disabled removed", [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Disabled>(e); },
     [](GuiRegistry& r, GuiEntity e) { r.remove<Tags::Disabled>(e); }, 0},
    {"Activated added to a marked element",
     [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::ElementStateInvalidated>(e).changeMask = 6; },
     [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Activated>(e); }, 6},
};

TEST_F(RegistryHooksTest, InteractionMarkersMarkTheStateAndKeepTheMask) {
  for (const MarkerCase& row : kMarkerCases) {
    SCOPED_TRACE(row.name);
    Element element = addChild(body(), kBoxTag, row.name);
    // The last row emplaces this component itself, and EnTT does not allow emplace on an entity
    // that already has it. Left in place, the mark would also hide whether the row's own change
    // made one.
    registry().remove<Tags::ElementStateInvalidated>(element.entity());  // the attach's own mark
    row.arrange(registry(), element.entity());
    row.change(registry(), element.entity());
    // No update has run, so the mark must have been set by the registry's reaction inside the
    // change itself.
    EXPECT_EQ(maskOf(element), row.mask);
  }
}

// Changes that take focus from the focused element to its parent.
struct BlurCase {
  const char* name;
  void (*change)(GuiRegistry& registry, GuiEntity entity);
};

const BlurCase kBlurCases[] = {
    {"Disabled added", [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Disabled>(e); }},
    {"Invisible added", [](GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Invisible>(e); }},
    {"Focusable removed", [](GuiRegistry& r, GuiEntity e) { r.remove<Tags::Focusable>(e); }},
};

TEST_F(RegistryHooksTest, MarkersThatBlurTheFocusedElement) {
  for (const BlurCase& row : kBlurCases) {
    SCOPED_TRACE(row.name);
    // The parent is a tab stop too, since it has to be able to take the focus. Elements of earlier
    // rows stay under the body, so the row name keeps the new ones apart.
    Element parent = addStop(body(), std::string("parent ") + row.name);
    Element child = addStop(parent, std::string("child ") + row.name);
    ASSERT_TRUE(child.focus(false));
    // EnTT's remove quietly does nothing when the component is absent, so this makes sure the
    // "Focusable removed" row has something to remove.
    ASSERT_TRUE(registry().any_of<Tags::Focusable>(child.entity()));
    row.change(registry(), child.entity());
    EXPECT_FALSE(child.focused());
    EXPECT_TRUE(parent.focused());
  }
}

TEST_F(RegistryHooksTest, UndisplayedSpreadsToEveryTransitiveDependentAndGoesBack) {
  // a and b are siblings, so the marker can reach b only through the dependents list. c is both
  // b's child and its dependent, which makes the chain a, b, c.
  Element a = addStop(body(), "a");
  Element b = addStop(body(), "b");
  Element c = addStop(b, "c");
  Element unrelated = addStop(body(), "unrelated");
  // Both links must be in place before the marker is added, because the spread is expected within
  // the emplace: no update comes before the checks.
  registry().emplace<detail::DependencyState>(a.entity()).dependents = {b.entity()};
  registry().emplace<detail::DependencyState>(b.entity()).dependents = {c.entity()};
  // Focusing the far end of the chain shows that a spread marker blurs as a direct one does, two
  // steps from where it was set.
  ASSERT_TRUE(c.focus(true));

  registry().emplace<Tags::Undisplayed>(a.entity());
  for (const Element& element : {b, c}) {
    EXPECT_TRUE(registry().any_of<Tags::Undisplayed>(element.entity())) << element.id();
  }
  EXPECT_FALSE(c.focused());
  // A sibling of a that no dependents list names must stay displayed.
  EXPECT_FALSE(registry().any_of<Tags::Undisplayed>(unrelated.entity()));

  // Only a's marker is taken off by hand; those on b and c have to go through the same links.
  registry().remove<Tags::Undisplayed>(a.entity());
  for (const Element& element : {b, c}) {
    EXPECT_FALSE(registry().any_of<Tags::Undisplayed>(element.entity())) << element.id();
  }
}

TEST_F(RegistryHooksTest, ScrollableRemovedResetsTheOffsetOnlyWithATransform) {
  Element withTransform = addChild(body(), kBoxTag, "with");
  Element without = addChild(body(), kBoxTag, "without");
  // remove tolerates a missing component, so the element ends up without a transform whether or
  // not attaching gave it one.
  registry().remove<detail::TransformState>(without.entity());
  for (const Element& element : {withTransform, without}) {
    registry().emplace<Tags::Scrollable>(element.entity());
    registry().emplace<detail::ScrollUpdaterState>(element.entity());
  }
  // The offset must differ from zero, or a missing reset would go unnoticed.
  registry().get_or_emplace<detail::TransformState>(withTransform.entity()).scrollOffset = {3, 4};

  for (const Element& element : {withTransform, without}) {
    registry().remove<Tags::Scrollable>(element.entity());
  }
  EXPECT_EQ(registry().get<detail::TransformState>(withTransform.entity()).scrollOffset, (gfx::Vector2<float>{0, 0}));
  EXPECT_FALSE(registry().any_of<detail::ScrollUpdaterState>(withTransform.entity()));
  // The transform decides both effects: without one, the removal leaves the updater state where it
  // was.
  EXPECT_TRUE(registry().any_of<detail::ScrollUpdaterState>(without.entity()));
}

// A test component whose removal hook gives the dying element an interaction marker: its
// storage is emptied before the marker's, whose removal reaction then finds the guard raised.
struct Doomed {
  int unused = 0;
};

// EnTT calls on_destroy listeners before the component leaves its storage, so the entity still
// exists here while it is being taken apart.
void hoverTheDying(GuiRegistry& registry, GuiEntity entity) { registry.emplace<Tags::Hovered>(entity); }

using RegistryHooksDeathTest = RegistryHooksTest;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the alias. The
// victim is never attached to a parent, and the update in the death statement is what destroys it
// and fires the hook.
TEST_F(RegistryHooksDeathTest, AHookAddingAComponentToADyingElementIsAProgrammingError) {
  Element victim = make(kBoxTag, "victim");
  registry().emplace<Doomed>(victim.entity());
  registry().on_destroy<Doomed>().connect<&hoverTheDying>();
  // The statement runs in a child process, and the pattern is matched against that process's
  // stderr. Assertions must therefore be sent to stderr inside the statement, before the update.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        dom->update();
      },
      ::testing::ExitedWithCode(1), "Assertion \"!detectComponentAssignmentDuringDestroy\" failed in");
}

TEST_F(RegistryHooksTest, RendererStateWaitsForARenderer) {
  Element element = addChild(body(), kBoxTag, "late");
  registry().emplace<Tags::RendererStateInvalidated>(element.entity()).flags = 1;
  dom->update();
  // get would fail had the first update dropped the mark. The new bit joins the waiting one: 1 | 4
  // = 5.
  registry().get<Tags::RendererStateInvalidated>(element.entity()).flags |= 4;
  dom->update();
  ASSERT_TRUE(registry().any_of<Tags::RendererStateInvalidated>(element.entity()));
  EXPECT_EQ(registry().get<Tags::RendererStateInvalidated>(element.entity()).flags, 5u);

  testing::dom_detail::setUpDrawn(ElementPrototype(element, ElementType::invalid()), element.entity());
  domLog().clear();
  dom->update();
  // Both bits arrive in a single call, not as one call for 1 and another for 4.
  EXPECT_EQ(std::count(domLog().begin(), domLog().end(), "updateState 5 late"), 1);
  EXPECT_FALSE(registry().any_of<Tags::RendererStateInvalidated>(element.entity()));
}

TEST_F(RegistryHooksTest, UndisplayedElementKeepsSizeAndTransformWork) {
  Element element = addRoot(body(), kDrawnTag, "hidden");
  dom->setViewport({800, 600}, 1.0f);
  // This update settles the first layout, so the work seen later comes from the marks and the
  // display changes below.
  dom->update();
  ASSERT_TRUE(registry().any_of<detail::TransformState>(element.entity()));
  // Hidden, the element's size and transform work waits (its marks go, so the passes do not
  // walk hidden elements); shown again, the work is done once.
  element.setProp(static_cast<PropId>(StringId{"display"}.value), Any(Display::kNone));
  // Set after the element is hidden, so there is certainly work that the next two updates must
  // hold back.
  detail::ensureTag<Tags::RendererSizeInvalidated>(registry(), element.entity());
  detail::ensureTag<Tags::LocalTransformInvalidated>(registry(), element.entity());
  domLog().clear();
  dom->update();
  dom->update();
  EXPECT_TRUE(domLog().empty());

  element.setProp(static_cast<PropId>(StringId{"display"}.value), Any(Display::kFlex));
  dom->update();
  EXPECT_FALSE(registry().any_of<Tags::RendererSizeInvalidated>(element.entity()));
  EXPECT_FALSE(registry().any_of<Tags::LocalTransformInvalidated>(element.entity()));
  // The size in the middle of the line is left open; what counts is that one resize reaches this
  // element, however many updates passed while it was hidden.
  EXPECT_EQ(std::count_if(domLog().begin(), domLog().end(),
                          [](const std::string& line) { return line.starts_with("resize ") && line.ends_with(" hidden"); }),
            1);
}

TEST_F(RegistryHooksTest, StateChangeEventsCarryTheGatheredMaskAndWaitWhileDetached) {
  Element element = addChild(body(), kBoxTag, "stateful");
  // Keeps the element alive through the updates that run while it is detached; an element with
  // neither parent nor handle is destroyed by an update, as the death test relies on.
  const ElementHandle keep(element);
  std::vector<std::uint32_t> masks;
  EventLog log;
  log.listen<events::ElementStateChangeEvent>(element, [&](const events::GuiEvent& event) {
    masks.push_back(static_cast<const events::ElementStateChangeEvent&>(event).changeMask);
  });
  dom->update();
  // Drops what the attach itself reported.
  masks.clear();

  // Two calls before one update give one event with 1 | 4 = 5. The Activated marker then gives a
  // second event with mask 0, so listeners hear of a change even when no bits are set.
  element.invalidateState(1);
  element.invalidateState(4);
  dom->update();
  registry().emplace<Tags::Activated>(element.entity());  // hover would be taken back by the pointer refresh
  dom->update();
  EXPECT_EQ(masks, (std::vector<std::uint32_t>{5, 0}));

  masks.clear();
  element.removeFromParent();
  element.invalidateState(2);
  dom->update();
  dom->update();
  EXPECT_TRUE(masks.empty()) << "a detached element waits";
  EXPECT_EQ(maskOf(element), 2);
  // Attaching marks the state as well, but adds no bits, so the waiting mask arrives as 2, in one
  // event.
  body().children().append(element);
  dom->update();
  EXPECT_EQ(masks, (std::vector<std::uint32_t>{2}));
}

}  // namespace
}  // namespace fyrne::gui
