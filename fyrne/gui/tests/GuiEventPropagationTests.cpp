/*
 * Checks how a dispatched GUI event travels an element tree: through the capture lists from the
 * root down, through both lists of the target, and back up through the bubble lists, or through
 * the target alone for some types. The fixture owns the recorders while the listener lists hold
 * raw pointers to them, so destroying a recorder is how a test disconnects it. Recorders append to
 * one shared call log, which the tests compare with an expected order. Tests that loop over cases
 * clear recorders and log first, since recorders left over would run again. Further tests cover
 * Any::tryGet, connecting through an event's record, and GuiEventHandler.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fyrne/EventDispatcher.h"
#include "fyrne/EventListener.h"
#include "fyrne/gui/GuiEventHandler.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "registry/DomNodeState.h"
#include "registry/DragStarted.h"
#include "fyrne/gui/detail/ElementImpl.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/events/ElementResizeEvent.h"
#include "fyrne/gui/events/FocusEvent.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseDragMoveEvent.h"
#include "fyrne/gui/events/MouseMoveEvent.h"
#include "fyrne/gui/events/TextInputEvent.h"
#include "support/AllocationCounter.h"
#include "support/ElementTreeFixture.h"
#include "support/ListenerCalls.h"

namespace fyrne::gui {
namespace {

using namespace events;  // NOLINT(google-build-using-namespace)
using testing::Call;
using testing::ElementTreeTest;
using testing::kBoxTag;
using testing::Recorder;

// The flag is reached through a pointer that is null for types that cannot be handled. The check
// lets one callback be connected for FocusEvent as well as for MouseClickEvent.
void markHandled(GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// A tree root > parent > target of the test's element type, and listeners that record.
class PropagationTest : public ElementTreeTest {
protected:
  // Some tests call this again in their body to get a fresh tree. It replaces parent and target
  // but leaves calls and recorders alone, so those tests clear both beforehand.
  void SetUp() override {
    ElementTreeTest::SetUp();
    parent = addChild(root(), kBoxTag, "parent");
    target = addChild(parent, kBoxTag, "target");
  }

  // Connects a new recorder for E to the element's capture list or target-and-bubble list.
  template <typename E>
  Recorder& listen(const Element& element, bool capture, std::string name,
                   std::function<void(GuiEvent&)> then = {}) {
    // The list is handed a raw pointer, so each recorder has an allocation of its own: when the
    // vector grows, only the unique_ptr moves. That lets a listener call listen() while it is
    // itself running. Tests also address recorders by position, which is the order of these calls.
    recorders.push_back(std::make_unique<Recorder>(calls, std::move(name), std::move(then)));
    const EventDispatcher* list = detail::ElementImpl::ensureListenerList(element, capture);
    EXPECT_NE(list, nullptr);
    // EXPECT_NE records a failure without leaving the function, so a null list still has to be
    // kept away from connect.
    if (list != nullptr) {
      list->connect<E>(recorders.back().get());
    }
    return *recorders.back();
  }

  // A chain of `count` elements below the root, the last one the target of the dispatches; only
  // the chain's elements above the target keep their lists, so they are the listening ancestors.
  std::vector<Element> listeningChain(int count) {
    std::vector<Element> chain;
    Element tip = root();
    // The bound is inclusive, so count + 1 elements are made. For count 2 these are n0, n1 and n2:
    // n2 is the target and n0 and n1 are exactly two listening ancestors.
    for (int level = 0; level <= count; ++level) {
      tip = addChild(tip, kBoxTag, "n" + std::to_string(level));
      chain.push_back(tip);
    }
    // Starts at the parent of the first chain element and strips the lists from there up to the
    // top. An ancestor that kept its lists would take a place on the dispatch path too, and a
    // count of 128 would no longer mean 128 entries.
    for (detail::GuiEntity up = registry().get<detail::DomNodeState>(chain.front().entity()).parent;
         up != detail::kNullEntity; up = registry().get<detail::DomNodeState>(up).parent) {
      registry().remove<detail::EventSignals>(up);
    }
    return chain;
  }

  // Reduces the log to the order of the calls, for tests that do not compare phase or element.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const Call& call : calls) {
      result.push_back(call.name);
    }
    return result;
  }

  Element parent;
  Element target;
  std::vector<Call> calls;
  // Declared after calls and therefore destroyed before it, because the recorders write into that
  // vector.
  std::vector<std::unique_ptr<Recorder>> recorders;
};

using Names = std::vector<std::string>;

// The letters give the expected order and the listeners are connected in reverse, F first. A
// dispatch that followed registration order would therefore fail.
TEST_F(PropagationTest, SixListenersRunInCaptureTargetBubbleOrder) {
  listen<MouseClickEvent>(root(), false, "F");
  listen<MouseClickEvent>(parent, false, "E");
  listen<MouseClickEvent>(target, false, "D");
  listen<MouseClickEvent>(target, true, "C");
  listen<MouseClickEvent>(parent, true, "B");
  listen<MouseClickEvent>(root(), true, "A");
  EXPECT_EQ(target.dispatchEvent(MouseClickEvent{}), Element());
  // The target's capture list reports kTarget like its bubble list, not kCapture. Along the route
  // current changes with the list being run while target stays the same.
  const std::vector<Call> expected = {
      {"A", EventPhase::kCapture, root(), target}, {"B", EventPhase::kCapture, parent, target},
      {"C", EventPhase::kTarget, target, target},  {"D", EventPhase::kTarget, target, target},
      {"E", EventPhase::kBubble, parent, target},  {"F", EventPhase::kBubble, root(), target},
  };
  EXPECT_EQ(calls, expected);
}

// Marking an event handled lets the running list finish and then stops the route. With B2 as the
// marker, B2 runs before B1 because it is newer, B1 still runs, and C to F do not. The dispatch
// returns the element whose list handled the event.
TEST_F(PropagationTest, HandlingEndsTheDispatchAfterTheWholeList) {
  struct Case {
    const char* label;
    const char* marker;  // the listener that marks the event handled
    bool mouseMove;      // dispatch a MouseMoveEvent (cannot be handled) instead of a click
    Names ran;
    const char* result;  // "root", "parent", "target" or null for the invalid element
  };
  const Case cases[] = {
      {"parent's capture list", "B2", false, {"A", "B2", "B1"}, "parent"},
      {"target's capture list", "C", false, {"A", "B2", "B1", "C"}, "target"},
      {"root's bubble list", "F", false, {"A", "B2", "B1", "C", "D", "E", "F"}, "root"},
      {"a type that cannot be handled", "B2", true, {"A", "B2", "B1", "C", "D", "E", "F"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The tree is shared by all cases, so the recorders of the previous case must be destroyed
    // before new ones are connected; otherwise both sets would run.
    calls.clear();
    recorders.clear();
    // Gets one entry from each listener that runs: three true values in the first case, seven
    // false ones for the mouse move. The recorders hold a reference to this local and are cleared
    // before the next case dispatches.
    std::vector<bool> hadFlag;
    // The unnamed argument serves only to deduce E, so one table of listeners can be connected for
    // either event type.
    auto connect = [&]<typename E>(E) {
      for (const auto& [element, capture, name] :
           {std::tuple{root(), true, "A"}, std::tuple{parent, true, "B1"}, std::tuple{parent, true, "B2"},
            std::tuple{target, true, "C"}, std::tuple{target, false, "D"}, std::tuple{parent, false, "E"},
            std::tuple{root(), false, "F"}}) {
        const bool marks = std::string_view(name) == c.marker;
        listen<E>(element, capture, name, [marks, &hadFlag](GuiEvent& event) {
          hadFlag.push_back(event.handledFlag != nullptr);
          if (marks) {
            markHandled(event);
          }
        });
      }
    };
    Element result;
    if (c.mouseMove) {
      connect(MouseMoveEvent{});
      result = target.dispatchEvent(MouseMoveEvent{});
    } else {
      connect(MouseClickEvent{});
      result = target.dispatchEvent(MouseClickEvent{});
    }
    EXPECT_EQ(names(), c.ran);
    const Element expected = c.result == nullptr                     ? Element()
                             : std::string_view(c.result) == "root"   ? root()
                             : std::string_view(c.result) == "parent" ? parent
                                                                      : target;
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result.isValid(), c.result != nullptr);
    // A type that cannot be handled gives its listeners no flag.
    EXPECT_EQ(hadFlag, std::vector<bool>(c.ran.size(), !c.mouseMove));
  }
}

TEST_F(PropagationTest, TargetOnlyTypesRunTheTargetsListsOnly) {
  // Connects recorders to both lists of both ancestors, so a type that wrongly captured or bubbled
  // would show up in calls. On the target the bubble listener is connected before the capture one,
  // which shows that the capture list goes first whatever the connection order.
  const auto run = [&]<typename E>(E event, bool marks) {
    calls.clear();
    recorders.clear();
    for (const bool capture : {true, false}) {
      listen<E>(root(), capture, "root");
      listen<E>(parent, capture, "parent");
    }
    listen<E>(target, false, "bubble", marks ? std::function<void(GuiEvent&)>(&markHandled) : nullptr);
    listen<E>(target, true, "capture");
    return target.dispatchEvent(std::move(event));
  };
  const std::vector<Call> expected = {{"capture", EventPhase::kTarget, target, target},
                                      {"bubble", EventPhase::kTarget, target, target}};
  // The bubble listener tries to mark the event handled, yet the result is the invalid element,
  // because this type offers no flag to set.
  EXPECT_EQ(run(FocusEvent{}, true), Element());
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(run(ElementResizeEvent{}, true), Element());
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(run(MouseDragMoveEvent{}, true), target);  // the one target-only type that can be handled
  EXPECT_EQ(calls, expected);

  // The DOM's drag notices stay at their target too, without a handled flag.
  GuiEventHandler<detail::DragStarted> onParent;
  GuiEventHandler<detail::DragStarted> onTarget;
  std::vector<MouseDragMode> heard;
  // Pushes a value that differs from the dispatched mode. If the notice bubbled, heard would hold
  // kRelative followed by kNone and the comparison below would fail.
  onParent.listen(parent, false, [&heard](const detail::DragStarted&) { heard.push_back(MouseDragMode::kNone); });
  onTarget.listen(target, false, [&heard](const detail::DragStarted& started) {
    EXPECT_EQ(started.handledFlag, nullptr);
    heard.push_back(started.mode);
  });
  detail::DragStarted started;
  started.mode = MouseDragMode::kRelative;
  EXPECT_EQ(target.dispatchEvent(started), Element());
  EXPECT_EQ(heard, std::vector<MouseDragMode>{MouseDragMode::kRelative});
}

// One list runs from the newest registration back; a removal moves the newest into the gap.
TEST_F(PropagationTest, ListenerOrderOnOneList) {
  using Made = std::vector<std::unique_ptr<Recorder>>;
  // Each case starts from L1, L2 and L3 connected in that order, applies one change and dispatches
  // once. The label names the change or the registrations that result from it.
  struct Case {
    const char* label;
    std::function<void(Made&)> change;
    Names ran;
  };
  const Element at = target;
  // Builds a change that connects a recorder which is already in the list. The list drops the old
  // registration before adding the new one, so the recorder becomes the newest instead of running
  // twice.
  const auto reconnect = [at](std::size_t index) {
    return [at, index](Made& made) {
      detail::ElementImpl::listenerList(at, false)->connect<MouseClickEvent>(made[index].get());
    };
  };
  // Worked through for L1 connected again: the list holds L1, L2, L3; removing L1 moves L3 into
  // its place, giving L3, L2; adding L1 gives L3, L2, L1; run from the newest back this is L1, L2,
  // L3. Removing L2 instead leaves L1, L3, which runs as L3, L1.
  const Case cases[] = {
      {"L1, L2", [](Made& made) { made.pop_back(); }, {"L2", "L1"}},
      {"L1, L2, L3, L1 again", reconnect(0), {"L1", "L2", "L3"}},
      {"L1 destroyed", [](Made& made) { made[0].reset(); }, {"L2", "L3"}},
      {"L2 removed", [](Made& made) { made[1].reset(); }, {"L3", "L1"}},
      {"L2 connected again", reconnect(1), {"L2", "L3", "L1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    calls.clear();
    recorders.clear();
    for (const char* name : {"L1", "L2", "L3"}) {
      listen<MouseClickEvent>(target, false, name);
    }
    c.change(recorders);
    target.dispatchEvent(MouseClickEvent{});
    EXPECT_EQ(names(), c.ran);
  }
}

TEST_F(PropagationTest, AListenerConnectedTwiceRunsOnceAndOutlivesItsList) {
  Recorder& twice = listen<MouseClickEvent>(target, false, "twice");
  const EventDispatcher* list = detail::ElementImpl::listenerList(target, false);
  list->connect<MouseClickEvent>(&twice);
  target.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(names(), Names{"twice"});

  registry().remove<detail::EventSignals>(target.entity());  // frees the lists
  // Freeing a list disconnects the listeners in it. This has to be read before recorders is
  // cleared, since the reference points to a recorder owned there.
  EXPECT_FALSE(twice.isConnected());
  recorders.clear();  // its destruction touches no freed list (the address sanitizer build checks)
}

// The route is frozen before the first listener runs; the lists are read when reached.
TEST_F(PropagationTest, ChangesDuringADispatch) {
  struct Case {
    const char* label;
    std::function<void()> setUp;  // connects the case's listeners; dispatches go to the grandchild
    Names first;
    Names second;  // a second dispatch, after the first
  };
  const Case cases[] = {
      {"a first listener on a listening-free ancestor waits for the next dispatch",
       [this] {
         // Without its lists the parent is left off the route of the first dispatch. The listener
         // that root's callback adds there is therefore heard from the second dispatch on.
         registry().remove<detail::EventSignals>(parent.entity());
         listen<MouseClickEvent>(root(), true, "root", [this](GuiEvent&) {
           // Restricts the connection to the first dispatch; a second one would add another
           // recorder named "parent".
           if (!registry().any_of<detail::EventSignals>(parent.entity())) {
             listen<MouseClickEvent>(parent, false, "parent");
           }
         });
       },
       {"root"},
       {"root", "parent"}},
      {"a bubble listener connected during capture runs when its list is reached",
       [this] {
         // Creates the parent's lists while they are still empty. That puts the parent on the
         // route, so a listener added to them during capture is found when bubbling gets there.
         detail::ElementImpl::ensureListenerList(parent, false);
         listen<MouseClickEvent>(root(), true, "root", [this](GuiEvent&) {
           // The size is 1 only until "late" has been added, so the second dispatch does not
           // connect another one.
           if (recorders.size() == 1) {
             listen<MouseClickEvent>(parent, false, "late");
           }
         });
       },
       {"root", "late"},
       {"root", "late"}},
      {"a listener removed before its turn is not called",
       [this] {
         listen<MouseClickEvent>(target, false, "early");
         // The newest listener runs first, so the remover destroys recorders[0], which is "early",
         // before its turn. In the second dispatch that slot is already null and the reset does
         // nothing.
         listen<MouseClickEvent>(target, false, "remover", [this](GuiEvent&) { recorders[0].reset(); });
       },
       {"remover"},
       {"remover"}},
      {"removing one already called leaves every other one called once",
       [this] {
         listen<MouseClickEvent>(target, false, "L1");
         // recorders[3] is L4, which has already run when L2 is called. Its removal must neither
         // skip L1 nor repeat L3 in the walk that is under way.
         listen<MouseClickEvent>(target, false, "L2", [this](GuiEvent&) { recorders[3].reset(); });
         listen<MouseClickEvent>(target, false, "L3");
         listen<MouseClickEvent>(target, false, "L4");
       },
       {"L4", "L3", "L2", "L1"},
       {"L3", "L2", "L1"}},
      {"destroying an ancestor on the path skips its lists",
       [this] {
         // Destroys the parent after the route has been fixed but before its lists are reached.
         // Both of its lists are skipped, while target, which lies beyond it on the route, is
         // still served.
         listen<MouseClickEvent>(root(), true, "root", [this](GuiEvent&) {
           if (parent.isValid()) {
             registry().destroy(parent.entity());
           }
         });
         listen<MouseClickEvent>(parent, true, "parent capture");
         listen<MouseClickEvent>(parent, false, "parent bubble");
         listen<MouseClickEvent>(target, false, "target");
       },
       {"root", "target"},
       {}},
      {"destroying the element whose list runs finishes that list only",
       [this] {
         listen<MouseClickEvent>(parent, true, "parent capture");
         // As the newest listener this one runs first and destroys the element whose capture list
         // is being walked. The older "parent capture" still gets its call, and the bubble list is
         // not run because the parent is gone by then.
         listen<MouseClickEvent>(parent, true, "destroyer", [this](GuiEvent&) { registry().destroy(parent.entity()); });
         listen<MouseClickEvent>(parent, false, "parent bubble");
         listen<MouseClickEvent>(target, false, "target");
       },
       {"destroyer", "parent capture", "target"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Emptying the vector also restarts the positions that the cases rely on, such as
    // recorders[0], recorders[3] and the size check for "late".
    recorders.clear();
    calls.clear();
    SetUp();  // a fresh tree for every case
    const Element grandchild = addChild(target, kBoxTag, "grandchild");
    // The callbacks capture only `this`, so they read the parent and target of the tree that SetUp
    // has just built.
    c.setUp();
    grandchild.dispatchEvent(MouseClickEvent{});
    EXPECT_EQ(names(), c.first);
    calls.clear();
    // An empty `second` means that no second dispatch is made.
    if (!c.second.empty()) {
      grandchild.dispatchEvent(MouseClickEvent{});
      EXPECT_EQ(names(), c.second);
    }
  }
}

// Dispatches to the sibling from inside the parent's capture listener. The inner event is handled,
// but the outer one must go on to its target and report the invalid element, so the two cannot
// share a flag or position.
TEST_F(PropagationTest, NestedDispatchesKeepTheirOwnEvent) {
  Element sibling = addChild(root(), kBoxTag, "sibling");
  listen<MouseClickEvent>(sibling, false, "sibling", &markHandled);
  Element nestedResult;
  listen<MouseClickEvent>(parent, true, "parent", [&](GuiEvent& event) {
    nestedResult = sibling.dispatchEvent(MouseClickEvent{});
    EXPECT_EQ(event.current, parent);
    EXPECT_EQ(event.target, target);
    EXPECT_EQ(event.phase, EventPhase::kCapture);
  });
  listen<MouseClickEvent>(target, false, "target");

  MouseClickEvent own;
  own.pos = {1, 2};
  EXPECT_EQ(target.dispatchEvent(own), Element());
  EXPECT_EQ(nestedResult, sibling);
  EXPECT_EQ(names(), (Names{"parent", "sibling", "target"}));
  // Dispatching leaves the caller's own event untouched: current, target, phase and flag still
  // have their defaults, although the listeners saw them filled in.
  EXPECT_EQ(own.current, Element());
  EXPECT_EQ(own.target, Element());
  EXPECT_EQ(own.phase, EventPhase::kNone);
  EXPECT_EQ(own.handledFlag, nullptr);
}

// A counter with a plain function, because a Recorder appends to a vector and could allocate
// during the measured dispatch.
int g_heard = 0;
void countHeard(const Any&) { ++g_heard; }

// Listening ancestors beyond the path's 128 inline entries spill to the heap; up to 128 a
// dispatch allocates nothing once its event type has a box.
TEST_F(PropagationTest, DeepTreesRunEveryListenerInOrder) {
  // Covers the last depth that fits inline, the first that does not, and one far beyond.
  for (const int depth : {128, 129, 300}) {
    SCOPED_TRACE(depth);
    recorders.clear();
    calls.clear();
    SetUp();
    std::vector<Element> chain = listeningChain(depth);
    const Element deepest = chain.back();
    // Takes the target out, which leaves exactly `depth` ancestors to connect and to compare.
    chain.pop_back();
    for (const Element& element : chain) {
      listen<MouseClickEvent>(element, true, "c");
      listen<MouseClickEvent>(element, false, "b");
    }
    deepest.dispatchEvent(MouseClickEvent{});
    // Has to be an ASSERT, since the loop below indexes calls up to twice the chain length.
    ASSERT_EQ(calls.size(), 2 * chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(calls[i].current, chain[i]);
      EXPECT_EQ(calls[i].phase, EventPhase::kCapture);
      // The second half of the log mirrors the first. At depth 128, calls[0] to calls[127] are
      // captures from n0 down to n127, calls[128] is the bubble at n127 and calls[255] the one at
      // n0.
      EXPECT_EQ(calls[chain.size() + i].current, chain[chain.size() - 1 - i]);
      EXPECT_EQ(calls[chain.size() + i].phase, EventPhase::kBubble);
    }

    recorders.clear();
    for (const Element& element : chain) {
      detail::ElementImpl::listenerList(element, true)->connect<MouseClickEvent, &countHeard>();
    }
    deepest.dispatchEvent(MouseClickEvent{});  // makes the event type's box
    // Reset after the warm-up dispatch, which has already counted every ancestor once.
    g_heard = 0;
    std::size_t allocations = 0;
    {
      // The counter lives in a block of its own and is read there, so allocations made by the
      // expectations afterwards are not included.
      const fyrne::testing::AllocationCounter counter;
      deepest.dispatchEvent(MouseClickEvent{});
      allocations = counter.count();
    }
    EXPECT_EQ(g_heard, depth);
    EXPECT_EQ(allocations == 0, depth <= 128) << allocations;
  }
}

TEST_F(PropagationTest, DeadHandlesDispatchNothing) {
  Element gone = addChild(root(), kBoxTag, "gone");
  listen<MouseClickEvent>(root(), true, "root");
  listen<MouseClickEvent>(gone, false, "gone");
  gone.removeFromParent();
  registry().destroy(gone.entity());
  Element reused;
  // Creates elements until one takes over the low 20 bits of the destroyed entity, which hold its
  // index. The stale handle then points at a slot in use, and only the version tells the two
  // apart.
  for (int i = 0; i < 4 && !reused.isValid(); ++i) {
    const Element made = Element::create(&registry(), kBoxTag);
    if ((static_cast<std::uint32_t>(made.entity()) & 0xFFFFFU) == (static_cast<std::uint32_t>(gone.entity()) & 0xFFFFFU)) {
      reused = made;
    }
  }
  ASSERT_TRUE(reused.isValid());  // the same index under a new version
  // Puts the new element below the listening root. If the stale handle were taken for it, root's
  // capture listener would be recorded.
  root().children().append(reused);
  for (const Element& handle : {Element(), Element(nullptr, target.entity()), gone}) {
    SCOPED_TRACE(handle.id());
    EXPECT_EQ(handle.dispatchEvent(MouseClickEvent{}), Element());
    // Repeats the check with a target-only type, which does not travel through ancestors.
    EXPECT_EQ(handle.dispatchEvent(FocusEvent{}), Element());
  }
  EXPECT_TRUE(calls.empty());
  // Confirms that the setup can record at all, and that the listener of the destroyed element has
  // not passed to the one reusing its index.
  reused.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(names(), Names{"root"});
}

TEST(GuiEventAnyTest, TryGetIsExactAndWritesThrough) {
  // tryGet matches the exact event type and also looks inside an engaged optional. MouseDownEvent
  // is refused although it has a pos and a button as well.
  struct Case {
    const char* label;
    Any held;
    bool found;
  };
  MouseClickEvent click;
  click.pos = {5, 6};
  Case cases[] = {
      {"an empty Any", Any{}, false},
      {"another event", Any{MouseDownEvent{}}, false},
      {"a disengaged optional", Any{std::optional<MouseClickEvent>()}, false},
      {"the event", Any{click}, true},
      {"an engaged optional", Any{std::optional<MouseClickEvent>(click)}, true},
  };
  EXPECT_EQ(Any::tryGet<MouseClickEvent>(static_cast<Any*>(nullptr)), nullptr);
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    MouseClickEvent* inside = Any::tryGet<MouseClickEvent>(&c.held);
    ASSERT_EQ(inside != nullptr, c.found);
    if (inside != nullptr) {
      EXPECT_EQ(inside->pos, (gfx::Vector2<float>{5, 6}));
      // Writes through the returned pointer and asks again. Reading 9 shows that the pointer
      // refers to the value held by the Any and not to a copy.
      inside->pos.x = 9;
      EXPECT_EQ(Any::tryGet<MouseClickEvent>(&c.held)->pos.x, 9);
    }
  }

  TextInputEvent typed;
  // The source ends up empty, which shows that the Any took over the string; a copy would have
  // left the text in place.
  typed.text = "typed text beyond the short-string buffer";
  const Any packed{std::move(typed)};
  EXPECT_TRUE(typed.text.empty());  // NOLINT(bugprone-use-after-move): the move empties the source's text
  EXPECT_EQ(Any::tryGet<TextInputEvent>(&packed)->text, "typed text beyond the short-string buffer");
}

// Script listeners connect through the event type's record, to the target-and-bubble list.
TEST_F(PropagationTest, ConnectingThroughTheEventRecord) {
  const GuiEventInfo& info = findGuiEventInfo(Any{MouseClickEvent{}});
  Recorder unused(calls, "unused", {});
  // Connecting to a destroyed element is tolerated and leaves the listener unconnected.
  Element gone = make(kBoxTag, "gone");
  registry().destroy(gone.entity());
  info.connect(gone, &unused);
  EXPECT_FALSE(unused.isConnected());

  registry().remove<detail::EventSignals>(target.entity());
  // Runs once with the listener destroyed before the element and once the other way round, since
  // either may hold the last reference to the connection.
  for (const bool listenerFirst : {true, false}) {
    SCOPED_TRACE(listenerFirst);
    Element fresh = addChild(target, kBoxTag, "fresh");
    // Removes the lists so that connect has to create them. It makes both, although only the
    // target-and-bubble list receives the listener.
    registry().remove<detail::EventSignals>(fresh.entity());
    auto listener = std::make_unique<Recorder>(calls, "listener", nullptr);
    info.connect(fresh, listener.get());
    const auto* signals = registry().try_get<detail::EventSignals>(fresh.entity());
    ASSERT_NE(signals, nullptr);
    ASSERT_NE(signals->capture, nullptr);
    ASSERT_NE(signals->targetAndBubble, nullptr);
    EXPECT_TRUE(listener->isConnected());

    // A dispatch at a child runs no capture list of `fresh`: the listener sits in the bubble list.
    const Element below = addChild(fresh, kBoxTag, "below");
    calls.clear();
    below.dispatchEvent(MouseClickEvent{});
    EXPECT_EQ(calls, (std::vector<Call>{{"listener", EventPhase::kBubble, fresh, below}}));

    if (listenerFirst) {
      listener.reset();
      // The list must have dropped its pointer when the listener was destroyed, so this dispatch
      // finds nothing to call.
      calls.clear();
      below.dispatchEvent(MouseClickEvent{});
      EXPECT_TRUE(calls.empty());
      fresh.removeFromParent();
      registry().destroy(fresh.entity());
    } else {
      fresh.removeFromParent();
      registry().destroy(fresh.entity());
      EXPECT_FALSE(listener->isConnected());
      listener.reset();  // touches nothing freed (the address sanitizer build checks)
    }
  }
}

class GuiEventHandlerTest : public PropagationTest {
protected:
  // Connects a handler that records "name" for each KeyDownEvent it hears.
  void listenFor(GuiEventHandler<KeyDownEvent>& handler, const Element& element, std::string name) {
    // The name is captured by value because the callback outlives this function's parameter.
    handler.listen(element, false, [this, name](const KeyDownEvent& event) {
      calls.push_back({name, event.phase, event.current, event.target});
    });
  }
};

// A handler holds at most one registration. Listening again first leaves the old list, then joins
// the new one as its newest entry, which is why the order flips from "between", "handler" to
// "handler", "between".
TEST_F(GuiEventHandlerTest, ListenMovesTheOneRegistration) {
  GuiEventHandler<KeyDownEvent> handler;
  listenFor(handler, target, "handler");
  listen<KeyDownEvent>(target, false, "between");
  target.dispatchEvent(KeyDownEvent{});
  EXPECT_EQ(names(), (Names{"between", "handler"}));

  calls.clear();
  listenFor(handler, target, "handler");  // the same list again: one registration, now the newest
  target.dispatchEvent(KeyDownEvent{});
  EXPECT_EQ(names(), (Names{"handler", "between"}));

  calls.clear();
  listenFor(handler, parent, "handler");  // another element: it leaves the target's list
  target.dispatchEvent(KeyDownEvent{});
  EXPECT_EQ(calls, (std::vector<Call>{{"between", EventPhase::kTarget, target, target},
                                      {"handler", EventPhase::kBubble, parent, target}}));

  Element gone = make(kBoxTag, "gone");
  registry().destroy(gone.entity());
  calls.clear();
  // The old registration is given up even though the new element cannot take one, so the handler
  // ends up connected nowhere.
  listenFor(handler, gone, "handler");  // a dead element: no connection anywhere
  EXPECT_FALSE(handler.isConnected());
  target.dispatchEvent(KeyDownEvent{});
  EXPECT_EQ(names(), Names{"between"});
  listenFor(handler, target, "handler");  // skips leaving the dead element
  EXPECT_TRUE(handler.isConnected());
}

// Handler and element may be destroyed in either order. The handler leaves the list when it goes
// first, and the list disconnects the handler when the element does.
TEST_F(GuiEventHandlerTest, EitherSideMayGoFirst) {
  auto handler = std::make_unique<GuiEventHandler<KeyDownEvent>>();
  listenFor(*handler, target, "handler");
  handler.reset();
  target.dispatchEvent(KeyDownEvent{});
  EXPECT_TRUE(calls.empty());

  handler = std::make_unique<GuiEventHandler<KeyDownEvent>>();
  listenFor(*handler, target, "handler");
  registry().destroy(target.entity());
  EXPECT_FALSE(handler->isConnected());
  handler.reset();  // touches no freed list (the address sanitizer build checks)
}

TEST_F(GuiEventHandlerTest, OptionalsReachTheBodyWhichMayHandleTheEvent) {
  GuiEventHandler<KeyDownEvent> handler;
  KeyCode heard = KeyCode::kUnknown;
  handler.listen(target, false, [&heard](const KeyDownEvent& event) {
    heard = event.keyCode;
    // The event is const but the flag it points to is not, so a handler can still mark it. The
    // check is needed because the direct dispatch to the list below carries an event whose flag is
    // null.
    if (event.handledFlag != nullptr) {
      *event.handledFlag = true;
    }
  });
  KeyDownEvent press;
  press.keyCode = KeyCode::kReturn;
  // The list hands the typed handler the value of an engaged optional.
  detail::ElementImpl::listenerList(target, false)->dispatch(Any{std::optional<KeyDownEvent>(press)});
  EXPECT_EQ(heard, KeyCode::kReturn);
  // Reset so that the next expectation cannot pass on the value left by the previous dispatch.
  heard = KeyCode::kUnknown;
  EXPECT_EQ(findGuiEventInfo(Any{press}).dispatch(target, Any{std::optional<KeyDownEvent>(press)}), target);
  EXPECT_EQ(heard, KeyCode::kReturn);

  GuiEventHandler<KeyDownEvent> empty;
  empty.listen(target, false, nullptr);
  EXPECT_EQ(target.dispatchEvent(press), target);  // the empty one runs first and does nothing
}

}  // namespace
}  // namespace fyrne::gui
