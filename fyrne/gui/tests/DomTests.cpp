/*
 * Exercises the DOM as a whole: what one update does and in which order, where it stops repeated
 * passes, and how registry reactions keep linked components consistent. The tests mark elements
 * through setters or by placing components and tags directly, call dom->update(), and then read
 * the registry or domLog(). Renderers of drawn elements and some test listeners write to that
 * shared log, so a test that compares it after earlier updates clears it first. Broken
 * preconditions are checked as process exits in the death tests.
 */
#include <fyrne/Logger.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementScrollEvent.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>

#include "registry/AnimationRunner.h"
#include "registry/DomNodeState.h"
#include "registry/ElementState.h"
#include "fyrne/gui/EventSignals.h"
#include "dom/LayerState.h"
#include "registry/PropForwarderState.h"
#include "fyrne/gui/PropNames.h"
#include "registry/PropRedirecterState.h"
#include "registry/PropTargetState.h"
#include "registry/ReferenceCountState.h"
#include "registry/RenderStateSignals.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"
#include "registry/ScrollTags.h"
#include "registry/Tags.h"
#include "registry/TrackingPositioner.h"
#include "support/DomFixture.h"
#include "support/EventLog.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace fyrne::gui {
namespace {

using detail::GuiEntity;
using detail::kNullEntity;
using detail::kProp;
namespace Tags = detail::Tags;
using testing::DomTest;
using testing::domLog;
using testing::EventLog;
using testing::DocumentLogCapture;
using testing::kBoxTag;
using testing::kDrawnTag;
using testing::kFlexTag;
using testing::kLeafTag;

TEST_F(DomTest, RootIsTheFirstEntityWithBodyAsDefaultSlot) {
  // An id of zero means the first slot in its first use, so the root was created before any other
  // entity.
  EXPECT_EQ(static_cast<std::uint32_t>(root().entity()), 0u);
  EXPECT_EQ(root().id(), "#root");
  EXPECT_EQ(body().id(), "#body");
  EXPECT_FALSE(registry().any_of<Tags::Removed>(root().entity()));
  EXPECT_EQ(&dom->renderContext(), &gfx);
  EXPECT_DOUBLE_EQ(dom->wheelScrollLines(), 3.0);
}

using DomDeathTest = DomTest;

// EXPECT_EXIT runs its block in a child process, so the exit with code 1 does not end the test
// run. The expected text is matched against the child's stderr, which is why assertions are
// directed there before the Dom is built.
TEST_F(DomDeathTest, NullRenderContextIsAProgrammingError) {
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        gui::detail::Dom(SystemContext{}, nullptr).update();
      },
      ::testing::ExitedWithCode(1), "gfx != nullptr");
}

// The DOM frees every layout node and renderer-less element at once, without reactions: the
// renderer's destroy does not run and nothing leaks (checked by the address sanitizer build).
TEST_F(DomTest, TeardownOfALargeTreeRunsNoReactions) {
  Element row = addChild(body(), kFlexTag, "row");
  // The mix covers several kinds of element: 150 children under the row and 150 under the body,
  // 100 of the 300 with a renderer, and 60 more boxes that are detached as soon as they are added.
  for (int i = 0; i < 300; ++i) {
    Element child = addChild(i % 2 == 0 ? row : body(), i % 3 == 0 ? kDrawnTag : kLeafTag, "e" + std::to_string(i));
    if (i % 5 == 0) {
      addChild(row, kBoxTag, "detached").removeFromParent();
    }
    static_cast<void>(child);
  }
  dom->setViewport({800, 600}, 1.0f);
  dom->update();
  // Creating renderers and laying out have filled the log by now. After this, an entry could come
  // only from the teardown.
  domLog().clear();
  dom.reset();
  EXPECT_TRUE(domLog().empty());
}

// Logs registry signals of the steps that have no callback of their own.
struct StepRecorder {
  // The signal passes just the registry and the entity, so the step's index is part of the
  // function's type. It must be 0 to 2, the range of kNames.
  template <int Step>
  void on(detail::GuiRegistry&, GuiEntity) {
    static constexpr const char* kNames[] = {"layer", "local transform", "positioner"};
    domLog().push_back(kNames[Step]);
  }
};

// A first update settles creation and layout. Then each step gets an element with work waiting for
// it, the log is cleared, and a single second update writes the whole sequence that is compared.
TEST_F(DomTest, OneUpdateRunsItsStepsInOrder) {
  Element hidden = addChild(body(), kLeafTag, "hidden");
  Element shown = addChild(body(), kLeafTag, "shown");
  Element stateful = addChild(body(), kLeafTag, "stateful");
  Element drawn = addRoot(body(), kDrawnTag, "drawn");
  setSize(drawn, 10, 10);
  Element own = addRoot(body(), testing::kOwnTag, "own");
  Element scroller = addRoot(body(), kFlexTag, "scroller");
  setSize(scroller, 100, 100);
  YGNodeStyleSetOverflow(nodeOf(scroller), YGOverflowScroll);
  registry().emplace<Tags::Scrollable>(scroller.entity());
  Element tall = addChild(scroller, kLeafTag, "tall");
  setSize(tall, 100, 500);
  // Keeps the child 500 points tall inside the 100-point scroller, so that there is a range to
  // scroll.
  YGNodeStyleSetFlexShrink(nodeOf(tall), 0);
  Element faded = addChild(body(), kLeafTag, "faded");
  Element wrapper = addChild(body(), kLeafTag, "wrapper");
  addChild(wrapper, kLeafTag, "content");
  registry().emplace<detail::TrackingPositioner>(wrapper.entity(), detail::TrackingPositioner{.target = drawn.entity()});
  dom->setViewport({800, 600}, 1.0f);
  dom->update();

  for (auto [element, rendered] : {std::pair{hidden, false}, std::pair{shown, true}}) {
    registry().emplace<detail::RenderStateSignals>(element.entity()).listeners.push_back([](Element which, bool now) {
      domLog().push_back(std::string("render ") + (now ? "true " : "false ") + which.id());
    });
    // An update reports the difference between WasRendered and Rendered. The hidden element ends
    // up with WasRendered alone and is told false; the shown one ends up with Rendered alone and
    // is told true.
    registry().emplace<Tags::WasRendered>(element.entity());
    if (rendered) {
      registry().remove<Tags::WasRendered>(element.entity());
      registry().emplace<Tags::Rendered>(element.entity());
    }
  }
  EventLog log;
  log.listen<events::ElementStateChangeEvent>(stateful, [](const events::GuiEvent&) { domLog().push_back("state"); });
  // The scroll event asks for a second round of states, renderer states, layout and sizes.
  log.listen<events::ElementScrollEvent>(scroller, [&](const events::GuiEvent&) {
    domLog().push_back("scroll");
    stateful.invalidateState();
    detail::ElementImpl::invalidateRenderer(drawn, 2, true);
    own.invalidateLayout();
  });
  StepRecorder recorder;
  // Connected after the first update, so its layers and positioners are not recorded. The
  // transform step is seen by the removal of the tag it consumes, the other two by the component
  // they add.
  registry().on_construct<detail::LayerState>().connect<&StepRecorder::on<0>>(recorder);
  registry().on_destroy<Tags::LocalTransformInvalidated>().connect<&StepRecorder::on<1>>(recorder);
  registry().on_construct<Tags::TrackingPositionerUpdated>().connect<&StepRecorder::on<2>>(recorder);
  // Never attached to the tree, so the coming update collects it. Its destroy entry shows that
  // collection follows the other recorded steps.
  Element collected = make(kDrawnTag, "collected");

  stateful.invalidateState();
  // Mask 1 belongs to the first round, while the scroll listener uses 2, so the log tells the two
  // rounds apart.
  detail::ElementImpl::invalidateRenderer(drawn, 1, false);
  own.invalidateLayout();
  // The rect lies at 400 to 410, below the scroller's visible 0 to 100. The offset therefore has
  // to change, which is what sends the scroll event.
  tall.scrollIntoView({{0, 400}, {10, 10}}, true);
  faded.setProp(kProp<"opacity">, Any(0.5f));
  // The replacing form works whether or not setting the opacity has already placed this tag; a
  // plain emplace requires that it is absent.
  registry().emplace_or_replace<Tags::LayerStateInvalidated>(faded.entity());
  registry().emplace_or_replace<Tags::LocalTransformInvalidated>(faded.entity());
  registry().get_or_emplace<detail::TransformState>(faded.entity());
  domLog().clear();
  dom->update();
  // State, updateState and layout appear twice because the scroll event invalidates them again.
  // Resize and the steps after it come once, when both rounds are over.
  EXPECT_EQ(domLog(), (std::vector<std::string>{
                          "render false hidden",
                          "render true shown",
                          "state",
                          "updateState 1 drawn",
                          "layout own",
                          "scroll",
                          "state",
                          "updateState 2 drawn",
                          "layout own",
                          "layer",
                          "resize 10x10 drawn",
                          "local transform",
                          "positioner",
                          "destroy collected",
                      }));
  static_cast<void>(collected);
}

TEST_F(DomTest, StateChangePassesStopAfterSixteenWithOneWarning) {
  DocumentLogCapture capture;
  Element looping = addChild(body(), kLeafTag, "looping");
  Element quiet = addChild(body(), kLeafTag, "quiet");
  Element silent = addChild(body(), kLeafTag, "silent");
  dom->update();  // the attachment marks go first
  std::vector<std::uint32_t> states;
  EventLog log;
  log.listen<events::ElementStateChangeEvent>(looping, [&](const events::GuiEvent& event) {
    states.push_back(static_cast<const events::ElementStateChangeEvent&>(event).changeMask);
    // Marking the element again from its own event means there is always another pass to run, so
    // only the pass limit ends the round.
    looping.invalidateState(4);
  });
  log.listen<events::ElementStateChangeEvent>(quiet, [&](const events::GuiEvent& event) {
    states.push_back(static_cast<const events::ElementStateChangeEvent&>(event).changeMask);
  });
  // With its signals gone, this element can be marked but has nothing through which an event could
  // be sent.
  registry().remove<detail::EventSignals>(silent.entity());
  registry().emplace<Tags::NewlyAppended>(looping.entity());

  // The two masks are joined before anything is sent: 1 | 2 gives the single event with 3 that is
  // counted below.
  looping.invalidateState(1);
  looping.invalidateState(2);
  quiet.invalidateState(0x10);
  silent.invalidateState(8);
  dom->update();

  // Each of the update's two state rounds stops after 16 passes with one warning, and the
  // frame goes on; the first event carries the accumulated bits, later ones the new bit.
  EXPECT_EQ(std::count(states.begin(), states.end(), 0x10u), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), 3u), 1);
  // Two rounds of 16 passes make 32 events for the looping element. The first carries 3, and the
  // other 15 + 16 = 31 carry 4, since the mark left at the end of round one starts round two.
  EXPECT_EQ(std::count(states.begin(), states.end(), 4u), 31);
  const std::string warning = "warning|Element state change event pass limit reached, potential infinite loop detected\n";
  std::string text = capture.text();
  EXPECT_EQ(text, warning + warning);
  // Without EventSignals the mark stays and nothing is sent; NewlyAppended is cleared.
  ASSERT_TRUE(registry().any_of<Tags::ElementStateInvalidated>(silent.entity()));
  EXPECT_EQ(registry().get<Tags::ElementStateInvalidated>(silent.entity()).changeMask, 8u);
  EXPECT_FALSE(registry().any_of<Tags::NewlyAppended>(looping.entity()));
}

TEST_F(DomTest, OpacityDecidesLayerAndVisibility) {
  struct Case {
    Any opacity;
    bool invisible;
    bool layer;
    float layerOpacity;
  };
  // Values very near the ends count as the ends: 0.0005 makes the element invisible and 0.9995
  // leaves it opaque, neither with a layer. Only 0.5 needs one. Text that is no number behaves
  // like full opacity.
  const Case cases[] = {
      {Any(0.0005f), true, false, 0},  {Any(0.5f), false, true, 0.5f}, {Any(0.9995f), false, false, 0},
      {Any(1.0f), false, false, 0},    {Any(std::string("x")), false, false, 0},
  };
  for (const Case& c : cases) {
    Element element = addChild(body(), kLeafTag, "layered");
    element.setProp(kProp<"tabIndex">, Any(0));
    // Focus is given while the element is still visible, so the update that makes it invisible
    // also has to take the focus away.
    element.focus(false);
    element.setProp(kProp<"opacity">, c.opacity);
    registry().emplace_or_replace<Tags::LayerStateInvalidated>(element.entity());
    dom->update();
    SCOPED_TRACE(c.layerOpacity);
    EXPECT_EQ(registry().any_of<Tags::Invisible>(element.entity()), c.invisible);
    EXPECT_EQ(registry().any_of<Tags::Focused>(element.entity()), !c.invisible);
    const auto* layer = registry().try_get<detail::LayerState>(element.entity());
    // Stops the test on a mismatch. The opacity is compared only when a layer exists, so
    // layerOpacity is not used in the other cases.
    ASSERT_EQ(layer != nullptr, c.layer);
    if (layer != nullptr) {
      EXPECT_FLOAT_EQ(layer->opacity, c.layerOpacity);
    }
    EXPECT_FALSE(registry().any_of<Tags::LayerStateInvalidated>(element.entity()));
    element.removeFromParent();
  }
}

TEST_F(DomTest, RenderStateListenersHearDrawnThenHiddenOnce) {
  Element element = addChild(body(), kLeafTag, "shown");
  std::vector<std::string> heard;
  registry().emplace<detail::RenderStateSignals>(element.entity()).listeners.push_back(
      [&](Element which, bool rendered) { heard.push_back(which.id() + (rendered ? " true" : " false")); });
  // The tag is placed by hand, as no draw runs in this test. The update after it reports true, and
  // the next finds nothing changed and stays silent; removing the tag repeats this with false.
  registry().emplace<Tags::Rendered>(element.entity());  // as the draw leaves it
  dom->update();
  dom->update();
  registry().remove<Tags::Rendered>(element.entity());
  dom->update();
  dom->update();
  EXPECT_EQ(heard, (std::vector<std::string>{"shown true", "shown false"}));
}

TEST_F(DomTest, RenderersHearStateChangesAndSizesOnce) {
  Element drawn = addChild(body(), kDrawnTag, "drawn");
  setSize(drawn, 20, 10);
  dom->setViewport({100, 100}, 1.0f);
  detail::ElementImpl::invalidateRenderer(drawn, 6, false);
  dom->update();
  // The log starts empty here, so it also shows the renderer's creation. The mask arrives
  // unchanged, and the state update comes before the size.
  EXPECT_EQ(domLog(), (std::vector<std::string>{"create", "updateState 6 drawn", "resize 20x10 drawn"}));
  domLog().clear();
  dom->update();
  EXPECT_TRUE(domLog().empty());
  // Removal alone leaves the element waiting. The next update collects it, which destroys its
  // renderer and makes the handle invalid.
  drawn.removeFromParent();
  dom->update();
  EXPECT_EQ(domLog(), (std::vector<std::string>{"destroy drawn"}));
  EXPECT_FALSE(drawn.isValid());
}

TEST_F(DomTest, AnimationRunnerGoesOnceNothingPlays) {
  Element element = addChild(body(), kLeafTag, "animated");
  // The runner is added with no animation in it, so the first update already finds it idle and
  // removes it.
  registry().emplace<detail::AnimationRunner>(element.entity());
  dom->update();
  EXPECT_FALSE(registry().any_of<detail::AnimationRunner>(element.entity()));
}

// A chain of `depth` elements of the tag under `top`, the deepest last.
std::vector<Element> chain(DomTest& test, Element top, int depth, TagId tag, auto&& addChild) {
  // The depth counts the top itself: depth 3 adds level1 and level2. An index into the result is
  // therefore the number of levels below the top.
  std::vector<Element> levels{top};
  for (int i = 1; i < depth; ++i) {
    levels.push_back(addChild(levels.back(), tag, "level" + std::to_string(i)));
  }
  static_cast<void>(test);
  return levels;
}

TEST_F(DomTest, CollectionDestroysOneLevelPerPass) {
  // Depth 3, removed from the tree: gone in one update, the top first (their renderers'
  // destroy tells the order).
  Element top = addChild(body(), kDrawnTag, "level0");
  auto add = [&](const Element& parent, TagId tag, const std::string& name) { return addChild(parent, tag, name); };
  const auto small = chain(*this, top, 3, kDrawnTag, add);
  // Attaches and settles the chain first, so that clearing the log leaves just the destroy entries
  // to compare.
  dom->update();
  domLog().clear();
  top.removeFromParent();
  dom->update();
  EXPECT_EQ(domLog(), (std::vector<std::string>{"destroy level0", "destroy level1", "destroy level2"}));
  for (const Element& level : small) {
    EXPECT_FALSE(level.isValid());
  }

  // 200 levels, never attached: 128 levels in the first update, the rest in the next.
  Element detached = make(kBoxTag, "detached");
  const auto deep = chain(*this, detached, 200, kBoxTag, add);
  dom->update();
  // Index 127 is the 128th level, the last that the first update takes. The 72 levels from index
  // 128 on are fewer than another 128, so the second update finishes them.
  EXPECT_FALSE(deep[127].isValid());
  EXPECT_TRUE(deep[128].isValid());
  dom->update();
  EXPECT_FALSE(deep[199].isValid());

  // A held element waits for its reference to go.
  Element held = make(kBoxTag, "held");
  // The presence of this component is enough to hold the element: nothing is set in it, and the
  // element is collected in the first update after it is removed.
  registry().emplace<detail::ReferenceCountState>(held.entity());
  dom->update();
  EXPECT_TRUE(held.isValid());
  registry().remove<detail::ReferenceCountState>(held.entity());
  dom->update();
  EXPECT_FALSE(held.isValid());
}

TEST_F(DomDeathTest, RemovedElementWithAParentLinkIsAProgrammingError) {
  Element element = make(kBoxTag, "linked");
  // Only the child's side of the link is written, and the element was never attached. The update
  // therefore tries to collect an element that still names a parent, which the assertion forbids.
  registry().get<detail::DomNodeState>(element.entity()).parent = body().entity();
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        dom->update();
      },
      ::testing::ExitedWithCode(1), "node->parent == kNullEntity");
}

// A reaction that removes a state tag while an element's storages are emptied trips the guard.
struct ActivationDropper {
  // The entity that loses its tag, which is a different one from the entity being destroyed.
  GuiEntity other = kNullEntity;
  void onDestroyed(detail::GuiRegistry& registry, GuiEntity) { registry.remove<Tags::Activated>(other); }
};

TEST_F(DomDeathTest, StateTagRemovalDuringDestroyIsAProgrammingError) {
  Element victim = make(kBoxTag, "victim");
  Element other = addChild(body(), kBoxTag, "other");
  // Gives the reaction a real tag to remove. Without it the removal would change nothing.
  registry().emplace<Tags::Activated>(other.entity());
  ActivationDropper dropper{other.entity()};
  // The victim is unattached, so the update collects it. Emptying its storages destroys its
  // ElementState, and the reaction then removes the other element's tag in the middle of that
  // work.
  registry().on_destroy<detail::ElementState>().connect<&ActivationDropper::onDestroyed>(dropper);
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        dom->update();
      },
      ::testing::ExitedWithCode(1), "!detectComponentAssignmentDuringDestroy");
  static_cast<void>(victim);
}

TEST_F(DomTest, StylesAreFoundByNameAndLinkedToTheirUsers) {
  Element button = dom->getStyle("button");
  EXPECT_EQ(dom->getStyle("button"), button);
  EXPECT_EQ(button.getProp(kProp<"id">).tryConvert<std::string>(), "button");
  Element hover = dom->getStyle("button", "hover");
  EXPECT_NE(hover, button);
  EXPECT_EQ(hover.getProp(kProp<"id">).tryConvert<std::string>(), "button:hover");
  // The state is part of the stored name, so the lookup id is that of the joined text and not of
  // "button" alone.
  EXPECT_EQ(registry().get<detail::StyleSourceState>(hover.entity()).nameId, detail::textId("button:hover"));
  EXPECT_EQ(dom->getStyle("button", ""), button);

  // A style named before it is defined is an empty entity that the definition fills.
  Element user = addChild(body(), kBoxTag, "user");
  // The value is a list separated by spaces. Its entries keep the written order, so the undefined
  // "later" is entry 0 and the existing button entry 1.
  user.setProp(kProp<"style">, Any(std::string("later button")));
  const auto& entries = registry().get<detail::StyleTargetState>(user.entity()).styles;
  ASSERT_EQ(entries.size(), 2u);
  // Copied because entries refers into the component that is removed further down, after which it
  // must not be used.
  const GuiEntity later = entries[0].style;
  EXPECT_EQ(entries[1].style, button.entity());
  // Asking for the style by name later has to give this same entity. A second one would leave the
  // user linked to an empty style.
  EXPECT_EQ(dom->getStyle("later").entity(), later);
  for (const GuiEntity style : {later, button.entity()}) {
    EXPECT_EQ(registry().get<detail::StyleSourceState>(style).targets, (std::vector<GuiEntity>{user.entity()}));
  }
  // The links run both ways: the user lists its styles and each style lists its targets. Removing
  // the user's side has to clear the other, or the styles would keep pointing at an element that
  // no longer uses them.
  registry().remove<detail::StyleTargetState>(user.entity());
  for (const GuiEntity style : {later, button.entity()}) {
    EXPECT_TRUE(registry().get<detail::StyleSourceState>(style).targets.empty());
  }
}

TEST_F(DomTest, RemovingPropTargetsUnlinksForwardersAndRedirecters) {
  Element source = addChild(body(), kBoxTag, "source");
  Element target = addChild(source, kBoxTag, "target");
  const PropId forwarded = kProp<"width">;
  const PropId redirected = kProp<"height">;
  // The target is listed twice on purpose: unlinking must take out both entries, not just the
  // first it finds.
  registry().emplace<detail::PropForwarderState>(source.entity()).props[forwarded] = {target.entity(), target.entity()};
  registry().emplace<detail::PropRedirecterState>(source.entity()).props[redirected] = {target.entity(), false};
  auto& links = registry().emplace<detail::PropTargetState>(target.entity());
  // The flag tells the kinds of link apart, false for the forwarded property and true for the
  // redirected one, so the removal knows which component of the source to change.
  links.props[forwarded] = {source.entity(), false};
  links.props[redirected] = {source.entity(), true};
  // Ends the life of links, which refers into this component. The reaction to the removal does the
  // unlinking checked below.
  registry().remove<detail::PropTargetState>(target.entity());
  EXPECT_TRUE(registry().get<detail::PropForwarderState>(source.entity()).props[forwarded].empty());
  // A redirection has a single target, so its whole entry goes, whereas a forwarder's list is
  // merely emptied.
  EXPECT_FALSE(registry().get<detail::PropRedirecterState>(source.entity()).props.contains(redirected));
}

}  // namespace
}  // namespace fyrne::gui
