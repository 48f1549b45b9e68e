/*
 * Feeds made-up pointer, key and clipboard input to a DOM and compares what its elements hear with
 * expected lists of text lines. Listeners attached through record() append to one shared log and
 * take() empties it, so an expectation covers just what happened since the log was last taken. The
 * press, move, release and key helpers call the DOM's own input handlers, and time comes from a
 * fixture variable, so the gaps between clicks are exact. The drag and key fixtures build on the
 * pointer fixture and add a fixed tree of elements. Boxes must be placed and listeners attached
 * before the input that is meant to reach them is sent.
 */
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDoubleClickEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseDragDropEvent.h>
#include <fyrne/gui/events/MouseDragEndEvent.h>
#include <fyrne/gui/events/MouseDragEnterEvent.h>
#include <fyrne/gui/events/MouseDragLeaveEvent.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragOverEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/MouseEnterEvent.h>
#include <fyrne/gui/events/MouseLeaveEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>
#include <fyrne/gui/events/PasteClipboardDataEvent.h>

#include "registry/DragEnded.h"
#include "registry/DragStarted.h"
#include "registry/DragState.h"
#include "fyrne/gui/ElementPrototype.h"
#include "registry/RootNodeState.h"
#include "registry/ScrollTags.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "support/DomFixture.h"
#include "support/ElementIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fyrne::gui {
namespace {

using testing::kTabIndex;
namespace Tags = detail::Tags;
using namespace events;  // NOLINT(google-build-using-namespace)
using detail::GuiEntity;
using testing::DomTest;
using testing::kBoxTag;

using Vec = gfx::Vector2<float>;

// setProp() is keyed by a PropId, which for a named property is the id value of its name.
constexpr auto kDragMode = static_cast<PropId>(StringId{"dragMode"}.value);
// The raw bits show up in the logged lines: an event that carries kCtrl is written with a 2.
constexpr KeyModifierState kCtrl{static_cast<std::uint32_t>(KeyModifier::kCtrl)};
constexpr KeyModifierState kShift{static_cast<std::uint32_t>(KeyModifier::kShift)};

// Scales by ten before cutting to an integer, so tenths of a point survive in the log without
// float formatting: {15.5, 15} becomes "(155,150)" and {-1, -1} becomes "(-10,-10)".
std::string text(Vec v) { return "(" + std::to_string(static_cast<int>(v.x * 10)) + "," + std::to_string(static_cast<int>(v.y * 10)) + ")"; }

// Boxes placed by hand (no layout runs unless a test updates the DOM), listeners that write
// "Event element" lines, and a GUI clock the test advances.
class DomInputTest : public DomTest {
protected:
  void SetUp() override {
    DomTest::SetUp();
    // On the same scale as `now`: the double click cases step it by 0.2 to stay inside the
    // interval and by 0.6 to leave it.
    dom->setDoubleClickTime(0.5);
    dom->update();  // the root's first layout, before the boxes are placed by hand
  }

  Element box(const Element& parent, const std::string& name, Vec position, Vec size) {
    Element element = addChild(parent, kBoxTag, name);
    // Placed by hand: no layout moves it.
    registry().remove<detail::Tags::LayoutInvalidated>(element.entity());
    // Works whether or not the element already has a transform state, since no layout has run for
    // it yet.
    auto& state = registry().get_or_emplace<detail::TransformState>(element.entity());
    state.position = position;
    state.size = size;
    return element;
  }

  // Writes "<name> <element>" and what `describe` adds for each E the element hears; the
  // listener handles the event when `handles` is set.
  template <typename E>
  void record(const Element& element, const std::string& name, std::function<std::string(const E&)> describe = {},
              bool handles = false) {
    auto handler = std::make_shared<GuiEventHandler<E>>();
    // The lambda holds copies of the name, element and describe function, because it runs long
    // after record() has returned. It also holds `this`, so the handler must not outlive the
    // fixture.
    handler->listen(element, false, [this, name, element, describe, handles](const E& event) {
      // Skips an event that is currently at some other element, so a line names the element the
      // listener was attached to and nothing else.
      if (event.current != element) {
        return;
      }
      // With `describe` the line gains a space and its text even when that text is empty, which is
      // why one drag test expects "seen D " with a trailing space.
      log.push_back(name + " " + element.id() + (describe ? " " + describe(event) : ""));
      // An event may come without a flag to set, so the pointer is tested before it is written
      // through.
      if (handles && event.handledFlag != nullptr) {
        *event.handledFlag = true;
      }
    });
    // Keeps the handler alive until the fixture is destroyed; the local pointer alone would drop
    // it at the end of this call.
    m_handlers.push_back(handler);
  }
  void recordMouse(const Element& element) {
    // clickCount is 0 for a first press and 1 for the press that completes a double click, so
    // "down A 1" marks the second one.
    record<MouseDownEvent>(element, "down", [](const MouseDownEvent& e) { return std::to_string(e.clickCount); });
    record<MouseUpEvent>(element, "up");
    record<MouseClickEvent>(element, "click");
    record<MouseDoubleClickEvent>(element, "double");
  }

  // Hands over the lines and leaves an empty log in one step. Calling it without using the result
  // discards lines a test does not care about.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<GuiEntity> chain() { return registry().get_or_emplace<detail::RootNodeState>(root().entity()).hoverChain; }
  // The chain below the body, which takes part as a hover candidate of its own.
  std::vector<std::string> chainIds() {
    std::vector<std::string> ids;
    for (GuiEntity entity : chain()) {
      // Without this filter the body's own entry would have to be repeated in the expected lists.
      if (entity != body().entity()) {
        ids.push_back(Element{&registry(), entity}.id());
      }
    }
    return ids;
  }

  // A platform move: the pointer, then the drag start check.
  void move(Vec to) {
    // Read before the update below, which replaces the stored position; read afterwards, the
    // motion would come out as zero. From (10,10) to (70,10) the delta is (60,0).
    const Vec from = dom->mousePosition();
    dom->updateMousePosition(to, {to.x - from.x, to.y - from.y});
    // The start check needs the new pointer position, so it has to follow the update. Tests that
    // call updateMousePosition() directly skip this check.
    dom->updateDragStart();
  }
  // Goes straight to the DOM without moving the pointer first, so `at` is what places the press.
  void press(Vec at, MouseButton button = MouseButton::kLeft, KeyModifierState mods = {}) {
    MouseDownEvent event;
    event.pos = at;
    event.button = button;
    event.mods = mods;
    dom->handleMouseDown(event);
  }
  void release(Vec at, MouseButton button = MouseButton::kLeft) {
    MouseUpEvent event;
    event.pos = at;
    event.button = button;
    dom->handleMouseUp(event);
  }
  void key(KeyCode code, KeyModifierState mods = {}) {
    KeyDownEvent event;
    event.keyCode = code;
    event.mods = mods;
    dom->handleKeyDown(event);
  }
  // The focus chain ends with the focused element. An empty chain gives an invalid Element, so
  // callers can test isValid() instead of handling a null.
  Element focused() {
    const auto& focus = registry().get_or_emplace<detail::RootNodeState>(root().entity()).focusChain;
    return focus.empty() ? Element{} : Element{&registry(), focus.back()};
  }

  // Must stay above `clock`: members are built in this order and destroyed in reverse, so the
  // value the clock reads exists for as long as the clock does.
  double now = 1.0;
  ScopedGuiClock clock{[this] { return now; }};
  std::vector<std::string> log;

private:
  // A shared_ptr<void> still destroys the object with its real type, so handlers for different
  // event types fit in one list. Declared last in this class, the list goes first, while the log
  // its lambdas write to still exists.
  std::vector<std::shared_ptr<void>> m_handlers;
};

// Narrower than the 50 point wide box it is used for: (20,5) lies inside that box and is refused
// all the same.
bool hitsLeftTenPoints(Element, Vec point) { return point.x < 10; }
// Dereferences the first child unchecked, so it fits only an element that has children.
Element firstChildAt(Element element, Vec) { return *element.children().begin(); }

// Each case builds a small tree under its own container, moves the pointer to the probe points and
// compares the hover chain, outermost element first. A second loop checks the tags that take an
// element and its children out of hit testing.
TEST_F(DomInputTest, HitTestingFindsTheTopmostHoverCandidate) {
  struct Probe {
    Vec at;
    std::vector<std::string> chain;
  };
  struct Case {
    std::string name;
    std::function<void(Element)> build;  // under a fresh container at (0, 0)
    std::vector<Probe> probes;
  };
  // A mouse move listener is what makes an otherwise plain box a hover candidate; the boxes left
  // without one are meant to be transparent.
  const auto listening = [this](const Element& element) { record<MouseMoveEvent>(element, "move"); };
  const std::vector<Case> cases = {
      {"the later of two overlapping siblings",
       [&](Element c) {
         listening(box(c, "A", {0, 0}, {50, 50}));
         // B covers 25 to 75 on both axes and A covers 0 to 50, so (30,30) lies in both and goes
         // to the later sibling, (10,10) is in A alone and (80,80) is in neither.
         listening(box(c, "B", {25, 25}, {50, 50}));
       },
       {{{30, 30}, {"B"}}, {{10, 10}, {"A"}}, {{80, 80}, {}}}},
      {"an element without listeners is transparent unless a child is hit",
       [&](Element c) { listening(box(box(c, "P", {0, 0}, {100, 100}), "K", {10, 10}, {20, 20})); },
       {{{50, 50}, {}}, {{15, 15}, {"K"}}}},
      {"a listening parent enters the chain before its child",
       [&](Element c) {
         Element p = box(c, "P", {0, 0}, {100, 100});
         listening(p);
         listening(box(p, "K", {10, 10}, {20, 20}));
       },
       {{{50, 50}, {"P"}}, {{15, 15}, {"P", "K"}}}},
      {"children of a scrolled container at their scrolled positions",
       [&](Element c) {
         Element s = box(c, "S", {0, 0}, {100, 100});
         transform(s).clipsChildren = true;
         // Scrolling by 50 shows K, placed at y 60 to 80, at y 10 to 30. The probe at y 15
         // therefore hits, and the one at y 65, which would match the unscrolled place, misses.
         transform(s).scrollOffset = {0, 50};
         listening(box(s, "K", {0, 60}, {100, 20}));
       },
       {{{10, 15}, {"K"}}, {{10, 65}, {}}}},
      {"a clipping container hides children outside its box",
       [&](Element c) {
         Element s = box(c, "S", {0, 0}, {50, 50});
         transform(s).clipsChildren = true;
         // K spans x 60 to 80, entirely beyond the 50 point wide clipping box, so the probe at x
         // 65 is inside K and still finds nothing.
         listening(box(s, "K", {60, 0}, {20, 20}));
       },
       {{{65, 5}, {}}}},
      {"a container that does not clip lets them be hit",
       [&](Element c) { listening(box(box(c, "S", {0, 0}, {50, 50}), "K", {60, 0}, {20, 20})); },
       {{{65, 5}, {"K"}}}},
      {"IgnoreMouseEvents keeps the element out, not its children",
       [&](Element c) {
         Element p = box(c, "P", {0, 0}, {100, 100});
         listening(p);
         registry().emplace<Tags::IgnoreMouseEvents>(p.entity());
         listening(box(p, "K", {10, 10}, {20, 20}));
       },
       {{{50, 50}, {}}, {{15, 15}, {"K"}}}},
      {"a renderer's hit test decides for its element",
       [&](Element c) {
         Element r = box(c, "R", {0, 0}, {50, 50});
         listening(r);
         ElementPrototype::Renderer renderer;
         renderer.hitTest = &hitsLeftTenPoints;
         registry().emplace<ElementPrototype::Renderer>(r.entity(), renderer);
       },
       {{{5, 40}, {"R"}}, {{20, 5}, {}}}},
      {"edges belong to the box",
       [&](Element c) { listening(box(c, "E", {10, 10}, {20, 20})); },
       {{{10, 10}, {"E"}}, {{30, 30}, {"E"}}, {{30.5f, 30}, {}}, {{9.5f, 20}, {}}}},
      {"a rotated element through its inverse matrix",
       [&](Element c) {
         Element r = box(c, "R", {100, 100}, {40, 20});
         listening(r);
         registry().remove<Tags::LocalTransformInvalidated>(r.entity());
         // Turns the box about its top left corner, mapping local (x, y) to (-y, x), so the 40 by
         // 20 box covers x 80 to 100 and y 100 to 140. The probe (95,130) is (-5,30) from the
         // corner and maps back to local (30,5), a hit; (130,105) lies only in the unrotated box.
         transform(r).localTransform = gfx::Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};  // 90 degrees
       },
       {{{95, 130}, {"R"}}, {{130, 105}, {}}}},
      {"a layouter's childAt tests only the child it names",
       [&](Element c) {
         Element p = box(c, "P", {0, 0}, {50, 50});
         listening(box(p, "K1", {0, 0}, {50, 50}));
         // K2 covers the same area and comes later, so it would win by the usual rule for
         // siblings. Getting K1 shows that childAt replaced the search through the children.
         listening(box(p, "K2", {0, 0}, {50, 50}));
         registry().emplace_or_replace<ElementPrototype::Layouter>(p.entity(),
                                                                   ElementPrototype::Layouter{.childAt = &firstChildAt});
       },
       {{{5, 5}, {"K1"}}}},
  };
  // The tag goes on the parent P, and K below it has to disappear from the chain as well.
  const std::vector<std::pair<std::string, std::function<void(detail::GuiRegistry&, GuiEntity)>>> skipping = {
      {"Disabled", [](detail::GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Disabled>(e); }},
      {"Invisible", [](detail::GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Invisible>(e); }},
      {"Undisplayed", [](detail::GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Undisplayed>(e); }},
      {"Removed", [](detail::GuiRegistry& r, GuiEntity e) { r.emplace<Tags::Removed>(e); }},
  };
  int made = 0;
  // The counter keeps the container ids distinct. A container has no size, yet its children can be
  // hit because it does not clip.
  const auto container = [&] { return box(body(), "container" + std::to_string(made++), {0, 0}, {0, 0}); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element holder = container();
    c.build(holder);
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE(text(probe.at));
      dom->updateMousePosition(probe.at, {});
      EXPECT_EQ(chainIds(), probe.chain);
    }
    // Takes the finished case out of hit testing; its boxes sit near the same origin and would
    // otherwise answer the next case's probes.
    registry().emplace<Tags::Undisplayed>(holder.entity());
  }
  for (const auto& [name, skip] : skipping) {
    SCOPED_TRACE(name);
    Element holder = container();
    Element p = box(holder, "P", {0, 0}, {100, 100});
    listening(p);
    listening(box(p, "K", {10, 10}, {20, 20}));
    dom->updateMousePosition({15, 15}, {});
    EXPECT_EQ(chainIds(), (std::vector<std::string>{"P", "K"}));
    skip(registry(), p.entity());
    // Still inside both P and K, so the tag is the one thing that can have emptied the chain.
    dom->updateMousePosition({16, 16}, {});
    EXPECT_EQ(chainIds(), std::vector<std::string>{});
    registry().emplace_or_replace<Tags::Undisplayed>(holder.entity());
  }
}

TEST_F(DomInputTest, HoverSendsLeaveThenEnterWithPositionAndModifiersThenMove) {
  const Element a = box(body(), "A", {0, 0}, {50, 50});
  const Element b = box(body(), "B", {60, 0}, {50, 50});
  for (const Element& element : {a, b}) {
    // A generic lambda, so enter and leave events share it although their types differ.
    const auto where = [](const auto& event) { return text(event.pos) + " " + std::to_string(event.mods.bits); };
    record<MouseEnterEvent>(element, "enter", where);
    record<MouseLeaveEvent>(element, "leave", where);
    record<MouseMoveEvent>(element, "move", [](const MouseMoveEvent& e) { return text(e.pos) + " " + text(e.delta); });
  }
  // The DOM keeps the modifiers of the last key event and puts them on later pointer events, hence
  // the 2 in the lines below although no key is sent again.
  key(KeyCode::kA, kCtrl);  // the modifiers the pointer events carry
  move({10, 10});
  // The delta of 11 points comes from the pointer's starting position of (-1,-1): 10 - (-1) = 11,
  // written as 110.
  EXPECT_EQ(take(), (std::vector<std::string>{"enter A (100,100) 2", "move A (100,100) (110,110)"}));
  move({70, 10});
  EXPECT_EQ(take(), (std::vector<std::string>{"leave A (700,100) 2", "enter B (700,100) 2", "move B (700,100) (600,0)"}));
  EXPECT_TRUE(registry().any_of<Tags::Hovered>(b.entity()));
  EXPECT_FALSE(registry().any_of<Tags::Hovered>(a.entity()));

  // Outside the window even the body drops out, so the whole chain is checked and not just
  // chainIds().
  move({-1, -1});
  EXPECT_EQ(take(), (std::vector<std::string>{"leave B (-10,-10) 2"}));
  EXPECT_TRUE(chain().empty());

  // Content that moves under a still pointer: hover changes at the next update.
  move({70, 10});
  take();
  // The two boxes trade places around the pointer at (70,10): B leaves for x 200 and A now covers
  // x 60 to 110. No move line is expected, since the pointer itself stayed put.
  transform(b).position = {200, 0};
  transform(a).position = {60, 0};
  dom->update();
  EXPECT_EQ(take(), (std::vector<std::string>{"leave B (700,100) 2", "enter A (700,100) 2"}));

  // A window resize sends every hovered element a leave.
  dom->setViewport({400, 300}, 1.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"leave A (-10,-10) 2"}));
}

TEST_F(DomInputTest, ClicksNeedPressAndReleaseOnTheSameElement) {
  const Element a = box(body(), "A", {0, 0}, {50, 50});
  const Element b = box(body(), "B", {60, 0}, {50, 50});
  recordMouse(a);
  recordMouse(b);

  press({10, 10});
  // A drift of 1.5 points between press and release still leaves a click, as both ends lie on A.
  move({11.5f, 10});
  release({11.5f, 10});
  EXPECT_EQ(take(), (std::vector<std::string>{"down A 0", "up A", "click A"}));

  // Steps past the 0.5 double click interval, so the next press on A counts from 0 again.
  now += 1;
  press({10, 10});
  // The release is heard by the element under the pointer, B, and neither element gets a click.
  release({70, 10});
  EXPECT_EQ(take(), (std::vector<std::string>{"down A 0", "up B"}));
}

// Every case clicks once at (10,10) and then again with one condition varied. A second press that
// qualifies has clickCount 1, and its release sends the ordinary click before the double click.
TEST_F(DomInputTest, DoubleClicksNeedTheSameElementButtonPlaceAndInterval) {
  const Element a = box(body(), "A", {0, 0}, {50, 50});
  recordMouse(a);
  struct Case {
    std::string name;
    Vec second;
    MouseButton button;
    double later;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"within the interval, 1 point away", {11, 10}, MouseButton::kLeft, 0.2,
       {"down A 0", "up A", "click A", "down A 1", "up A", "click A", "double A"}},
      {"3 points away", {13, 10}, MouseButton::kLeft, 0.2,
       {"down A 0", "up A", "click A", "down A 0", "up A", "click A"}},
      {"another button", {10, 10}, MouseButton::kRight, 0.2,
       {"down A 0", "up A", "click A", "down A 0", "up A", "click A"}},
      {"after the interval", {10, 10}, MouseButton::kLeft, 0.6,
       {"down A 0", "up A", "click A", "down A 0", "up A", "click A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten units and a move away separate the cases; otherwise the first press of one could pair up
    // with the last click of the case before.
    now += 10;
    move({30, 30});
    press({10, 10});
    release({10, 10});
    now += c.later;
    move(c.second);
    press(c.second, c.button);
    release(c.second, c.button);
    EXPECT_EQ(take(), c.expected);
  }
}

TEST_F(DomInputTest, APressHandledByNothingStillFocusesAndActivates) {
  Element parent = box(body(), "P", {0, 0}, {100, 100});
  // A tab index of 0 makes both boxes focusable, so the test can show that the innermost one under
  // the press takes the focus.
  parent.setProp(kTabIndex, Any(0));
  Element inner = box(parent, "K", {10, 10}, {20, 20});
  inner.setProp(kTabIndex, Any(0));
  press({15, 15});
  EXPECT_EQ(focused(), inner);
  EXPECT_TRUE(registry().any_of<Tags::Activated>(inner.entity()));
  EXPECT_FALSE(registry().any_of<Tags::FocusVisible>(inner.entity())) << "a press focuses without the visible mark";
  release({15, 15});
  EXPECT_FALSE(registry().any_of<Tags::Activated>(inner.entity()));
}

// A press outside a pop-up closes its modal layer and then acts where it lands, as it would have
// without the pop-up; a press inside the pop-up, or outside a modal that does not close, stays
// with the modal.
TEST_F(DomInputTest, APressThatClosesAPopUpGoesOnToWhatLiesUnderIt) {
  const Element a = box(body(), "A", {0, 0}, {50, 50});
  // The pop-up hangs from N, whose box none of the presses touch, so N plays no part in the
  // expected lines.
  Element anchor = box(body(), "N", {60, 0}, {50, 50});
  recordMouse(a);
  struct Case {
    const char* name;
    bool dismissable;
    Vec at;
    std::vector<std::string> heard;
    bool closes;
  };
  const Case cases[] = {
      {"outside a pop-up", true, {10, 10}, {"down A 0", "up A", "click A"}, true},
      {"inside the pop-up", true, {210, 210}, {"down C 0", "up C", "click C"}, false},
      {"outside a modal that does not close", false, {10, 10}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pop-up keeps the presses on it to itself, as a list of choices does.
    Element content = Element::create(&registry(), kBoxTag);
    content.setId("C");
    record<MouseDownEvent>(content, "down", [](const MouseDownEvent& e) { return std::to_string(e.clickCount); }, true);
    record<MouseUpEvent>(content, "up");
    record<MouseClickEvent>(content, "click");
    anchor.appendModal(content, PositioningRule::kFullscreen, c.dismissable);
    // Placed by hand as the boxes are: the layer over the whole window, the content inside it.
    const Element layer = root().domChildren().back();
    ASSERT_EQ(layer.tag(), "#modal");
    const Element positioner = *layer.domChildren().begin();
    // No layout has run since the modal was added, so these three have to be given boxes before a
    // press can hit them. The layer covers (10,10), while the content at 200 to 250 is hit only by
    // (210,210).
    for (const auto& [element, position, size] : {std::tuple{layer, Vec{0, 0}, Vec{400, 300}},
                                                  std::tuple{positioner, Vec{0, 0}, Vec{400, 300}},
                                                  std::tuple{Element(content), Vec{200, 200}, Vec{50, 50}}}) {
      registry().remove<Tags::LayoutInvalidated>(element.entity());
      auto& state = registry().get_or_emplace<detail::TransformState>(element.entity());
      state.position = position;
      state.size = size;
    }
    now += 10;
    press(c.at);
    release(c.at);
    EXPECT_EQ(take(), c.heard);
    // A closed layer may either be gone already or still exist with the Removed mark, so both
    // count as closed.
    const bool open = layer.isValid() && !registry().any_of<Tags::Removed>(layer.entity());
    EXPECT_EQ(open, !c.closes);
    // A layer left open would cover the window and catch the presses of the next case.
    if (open) {
      Element(layer).removeFromParent();
    }
  }
}

// A parent P holding the draggable D and a drop target T that accepts drags; the root hears
// the drag notices.
class DomDragTest : public DomInputTest {
protected:
  void SetUp() override {
    DomInputTest::SetUp();
    parent = box(body(), "P", {0, 0}, {300, 100});
    dragged = box(parent, "D", {10, 10}, {20, 20});
    target = box(parent, "T", {100, 10}, {50, 50});
    // Writes the offset in tenths and, if the drag data names a valid source, that element's id.
    const auto drag = [](const auto& event) { return text(event.offset) + (event.data.source.isValid() ? " " + event.data.source.id() : ""); };
    record<MouseClickEvent>(dragged, "click");
    record<MouseDragMoveEvent>(dragged, "dragMove", drag);
    record<MouseDragMoveEvent>(parent, "dragMove", drag);
    record<MouseDragEndEvent>(dragged, "dragEnd", [drag](const MouseDragEndEvent& e) {
      return drag(e) + (e.wasCanceled ? " canceled" : " dropped");
    });
    record<MouseDragEndEvent>(parent, "dragEnd", [drag](const MouseDragEndEvent& e) {
      return drag(e) + (e.wasCanceled ? " canceled" : " dropped");
    });
    // Handling the over event is how T accepts a drag; the lines "over T" then "dragEnter T"
    // follow from it.
    record<MouseDragOverEvent>(target, "over", {}, true);
    record<MouseDragEnterEvent>(target, "dragEnter");
    record<MouseDragLeaveEvent>(target, "dragLeave");
    record<MouseDragDropEvent>(target, "drop", [](const MouseDragDropEvent& e) { return e.data.source.id(); });
    // The mode is logged as its number: 1 in the absolute drags and 2 in the relative one.
    m_notices.started.listen(root(), false, [this](const detail::DragStarted& e) {
      log.push_back("started " + std::to_string(static_cast<int>(e.mode)));
    });
    m_notices.ended.listen(root(), false, [this](const detail::DragEnded& e) {
      log.push_back("ended " + std::to_string(static_cast<int>(e.mode)));
    });
  }

  // D takes drags that start on it (or P does, for the test that says so).
  void takeDragsOn(const Element& element) {
    // Passing true marks the start as handled, without which no drag begins. In "dragStart D
    // (160,150) 1 2 D" the numbers after the position are the left button and the kCtrl bits, and
    // the last D is the source.
    record<MouseDragStartEvent>(element, "dragStart", [](const MouseDragStartEvent& e) {
      return text(e.pos) + " " + std::to_string(static_cast<int>(e.button)) + " " + std::to_string(e.mods.bits) + " " +
             e.data.source.id();
    }, true);
  }

  Element parent;
  Element dragged;
  Element target;

private:
  struct Notices {
    GuiEventHandler<detail::DragStarted> started;
    GuiEventHandler<detail::DragEnded> ended;
  } m_notices;
};

TEST_F(DomDragTest, AnAbsoluteDragMovesOverAcceptingTargetsAndDrops) {
  takeDragsOn(dragged);
  // The modifiers given with the press must reappear in the start event.
  press({15, 15}, MouseButton::kLeft, kCtrl);
  move({16, 15});
  EXPECT_EQ(take(), (std::vector<std::string>{"dragStart D (160,150) 1 2 D", "started 1"}));
  EXPECT_TRUE(registry().any_of<Tags::Dragged>(dragged.entity()) && registry().any_of<detail::DragState>(dragged.entity()));

  // The offset is taken from the press at (15,15), not from the point where the drag started: 110
  // - 15 = 95 and 20 - 15 = 5, written as (950,50). The target is told before the dragged element.
  move({110, 20});
  EXPECT_EQ(take(), (std::vector<std::string>{"over T", "dragEnter T", "dragMove D (950,50) D"}));
  EXPECT_TRUE(registry().any_of<Tags::DraggedOver>(target.entity()));
  move({200, 20});
  EXPECT_EQ(take(), (std::vector<std::string>{"dragLeave T", "dragMove D (1850,50) D"}));
  move({120, 30});
  EXPECT_EQ(take(), (std::vector<std::string>{"over T", "dragEnter T", "dragMove D (1050,150) D"}));

  // T is asked once more before the drop, then gets its leave, and the dragged element hears the
  // end last. No click follows.
  release({120, 30});
  EXPECT_EQ(take(), (std::vector<std::string>{"over T", "drop T D", "dragLeave T", "dragEnd D (1050,150) D dropped",
                                              "ended 1"}));
  // The extra parentheses keep the macro from splitting its argument at the comma in the template
  // list.
  EXPECT_FALSE((registry().any_of<Tags::Dragged, detail::DragState>(dragged.entity())));
  EXPECT_FALSE(registry().any_of<Tags::DraggedOver>(target.entity()));
}

TEST_F(DomDragTest, ADragNeedsMotionAHandledStartAndADragMode) {
  // Unhandled: no drag until the next press, and the release clicks.
  press({15, 15});
  // This move asks for a drag that nobody handles. The next one shows that the same press does not
  // ask again successfully, and the release at (20,15), still on D, clicks.
  move({17, 15});
  move({20, 15});
  release({20, 15});
  EXPECT_EQ(take(), (std::vector<std::string>{"click D"}));
  EXPECT_FALSE(registry().any_of<detail::DragState>(dragged.entity()));

  takeDragsOn(dragged);
  now += 1;
  press({15, 15});
  move({15.5f, 15});
  EXPECT_EQ(take(), std::vector<std::string>{}) << "half a point starts nothing";
  // One whole point from the press is enough. Nothing moves between this start and the release, so
  // the end reports an offset of (0,0).
  move({16, 15});
  release({16, 15});
  EXPECT_EQ(take(), (std::vector<std::string>{"dragStart D (160,150) 1 0 D", "started 1", "dragEnd D (0,0) D dropped",
                                              "ended 1"}))
      << "no click after a drag; the offset counts motion after the start";

  // The start listener is still attached, so the missing "dragStart" line shows that with kNone
  // the element is not even asked.
  dragged.setProp(kDragMode, Any(MouseDragMode::kNone));
  now += 1;
  press({15, 15});
  move({20, 15});
  release({20, 15});
  EXPECT_EQ(take(), (std::vector<std::string>{"click D"}));
}

TEST_F(DomDragTest, AStartHandledByTheParentDragsTheParentWithTheDragState) {
  takeDragsOn(parent);
  // D hears the start first and leaves it unhandled, so it goes on to P. The describe function is
  // used for its side effect: it stores an item in the drag state, which at that moment still sits
  // on the source D.
  record<MouseDragStartEvent>(dragged, "seen", [this](const MouseDragStartEvent& e) {
    registry().get<detail::DragState>(e.data.source.entity()).set(StringId{"item"}.value, Any(7));
    return std::string{};
  });
  press({15, 15});
  move({17, 15});
  EXPECT_EQ(take(), (std::vector<std::string>{"seen D ", "dragStart P (170,150) 1 0 D", "started 1"}));
  // Once P has handled the start, the state has moved from D to P together with the stored 7,
  // although the source in the event is still D.
  EXPECT_FALSE(registry().any_of<detail::DragState>(dragged.entity()));
  const auto* state = registry().try_get<detail::DragState>(parent.entity());
  ASSERT_NE(state, nullptr);
  ASSERT_NE(state->find(StringId{"item"}.value), nullptr);
  EXPECT_EQ(*state->find(StringId{"item"}.value)->tryGet<int>(), 7);
  EXPECT_TRUE(registry().any_of<Tags::Dragged>(parent.entity()));
}

TEST_F(DomDragTest, ARelativeDragHoldsThePointerAndSumsTheMotion) {
  takeDragsOn(dragged);
  dragged.setProp(kDragMode, Any(MouseDragMode::kRelative));
  press({15, 15});
  move({17, 15});
  take();
  // The positions passed are ignored and only the deltas count: (3,4) and then (-1,2) add up to
  // (2,6), written as (20,60). The second position lies over T, yet T hears nothing, and the
  // pointer stays at (17,15).
  dom->updateMousePosition({500, 500}, {3, 4});
  dom->updateMousePosition({110, 20}, {-1, 2});
  EXPECT_EQ(dom->mousePosition(), (Vec{17, 15}));
  EXPECT_EQ(take(), (std::vector<std::string>{"dragMove D (30,40) D", "dragMove D (20,60) D"}))
      << "no drop target hears a relative drag";
  release({110, 20});
  EXPECT_EQ(take(), (std::vector<std::string>{"dragEnd D (20,60) D dropped", "ended 2"}));
}

TEST_F(DomDragTest, DragsAreCancelledByOtherButtonsEscapeAndInvisibility) {
  takeDragsOn(dragged);
  struct Case {
    std::string name;
    std::function<void()> cancel;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the right button released", [&] { release({20, 15}, MouseButton::kRight); },
       {"dragEnd D (0,0) D canceled", "ended 1"}},
      {"Escape", [&] { key(KeyCode::kEscape); }, {"dragEnd D (0,0) D canceled", "ended 1"}},
      {"the dragged element made invisible",
       [&] {
         registry().emplace<Tags::Invisible>(dragged.entity());
         // Moves the pointer with the tag set. The expected lines hold a cancelled end and no
         // dragMove for this last point.
         move({21, 15});
       },
       {"dragEnd D (0,0) D canceled", "ended 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now += 1;
    press({15, 15});
    move({20, 15});
    take();
    c.cancel();
    EXPECT_EQ(take(), c.expected);
    // Lets go of the left button, which the cases leave pressed, so the next one starts with a
    // fresh press. The lines this may write are thrown away below.
    release({20, 15});
    registry().remove<Tags::Invisible>(dragged.entity());
    take();
  }

  // Escape handled by a listener of the focus (here the root) leaves the drag running.
  record<KeyDownEvent>(root(), "key", {}, true);
  now += 1;
  press({15, 15});
  move({20, 15});
  take();
  key(KeyCode::kEscape);
  EXPECT_EQ(take(), (std::vector<std::string>{"key #root"}));
  EXPECT_TRUE(registry().any_of<Tags::Dragged>(dragged.entity()));
}

// Tab stops A, B (with B1) and C under the body.
class DomKeyTest : public DomInputTest {
protected:
  // The order of creation sets the order of the walk: A, B, then B1 inside B, then C.
  void SetUp() override {
    DomInputTest::SetUp();
    a = stop(body(), "A");
    b = stop(body(), "B");
    b1 = stop(b, "B1");
    c = stop(body(), "C");
  }
  // The stops share one place, size and tab index, so nothing but their order in the tree can
  // decide the walk.
  Element stop(const Element& parent, const std::string& name) {
    Element element = box(parent, name, {0, 0}, {10, 10});
    element.setProp(kTabIndex, Any(0));
    return element;
  }

  Element a;
  Element b;
  Element b1;
  Element c;
};

TEST_F(DomKeyTest, KeysGoToTheFocusOrTheRoot) {
  record<KeyDownEvent>(root(), "key");
  // B handles what it hears, so with the focus on B the root's listeners must stay silent; a
  // second "key #root" would mean that the event went on upwards.
  record<KeyDownEvent>(b, "key", {}, true);
  record<PasteClipboardDataEvent>(root(), "paste");
  record<PasteClipboardDataEvent>(b, "paste", {}, true);
  key(KeyCode::kA);
  dom->dispatchToFocus(PasteClipboardDataEvent{});
  ASSERT_TRUE(b.focus(false));
  key(KeyCode::kA);
  dom->dispatchToFocus(PasteClipboardDataEvent{});
  EXPECT_EQ(take(), (std::vector<std::string>{"key #root", "paste #root", "key B", "paste B"}));
}

TEST_F(DomKeyTest, TabWalksTheStopsBothWaysAndWraps) {
  std::vector<std::string> forward;
  for (int i = 0; i < 5; ++i) {
    key(KeyCode::kTab);
    forward.push_back(focused().id());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"A", "B", "B1", "C", "A"}))
      << "with nothing focused the walk starts after the root's last child";
  // Focus gained with Tab carries the visible mark, unlike focus gained by a press.
  EXPECT_TRUE(registry().any_of<Tags::FocusVisible>(a.entity()));
  std::vector<std::string> backward;
  // The forward walk ended on A, so the first step back wraps round to C.
  for (int i = 0; i < 3; ++i) {
    key(KeyCode::kTab, kShift);
    backward.push_back(focused().id());
  }
  EXPECT_EQ(backward, (std::vector<std::string>{"C", "B1", "B"}));
  EXPECT_TRUE(registry().any_of<Tags::ScrollIntoView>(b.entity())) << "the new focus is scrolled into view";

  // The element that last asked for the focus starts the walk when nothing holds it.
  auto& state = registry().get<detail::RootNodeState>(root().entity());
  // Sets up by hand a root that holds no focus but remembers B1 as the last to ask for it. Tab
  // then goes to C, the stop after B1, and not to A as it would from the start.
  state.focusChain.clear();
  state.focusPath = {b1.entity()};
  key(KeyCode::kTab);
  EXPECT_EQ(focused(), c);
}

TEST_F(DomKeyTest, TabWithoutAStartOrStopsLeavesTheFocus) {
  // Must exist before the Tab below, since it collects the warning that key press logs.
  const testing::DocumentLogCapture capture;
  // Creating and destroying an entity leaves an id that no longer refers to anything, the invalid
  // front element the warning speaks of.
  const GuiEntity stale = registry().create();
  registry().destroy(stale);
  auto& state = registry().get_or_emplace<detail::RootNodeState>(root().entity());
  state.focusPath = {stale};
  key(KeyCode::kTab);
  EXPECT_FALSE(focused().isValid());
  EXPECT_EQ(capture.text(), "warning|focusRequestChain contained invalid front element\n");

  // With the stale entry gone, what follows tests the lack of stops and not the bad start.
  state.focusPath.clear();
  for (Element element : {a, b, b1, c}) {
    // An index of -1 takes an element out of the Tab walk but does not stop it from being focused
    // directly, which the test relies on for B below.
    element.setProp(kTabIndex, Any(-1));
  }
  key(KeyCode::kTab);
  EXPECT_FALSE(focused().isValid());
  ASSERT_TRUE(b.focus(false));
  // The walk finds no stop to go to, and the focus has to stay on B instead of being cleared.
  key(KeyCode::kTab);
  EXPECT_EQ(focused(), b);
}

}  // namespace
}  // namespace fyrne::gui
