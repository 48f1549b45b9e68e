/*
 * Checks the lifetime of per-element State objects and of the counted handles that keep detached
 * elements alive. The State tests create States through ElementImpl and compare counters that
 * CountedState raises in its constructor and destructor. The handle tests release, update and then
 * ask whether the element is still valid, because a detached element is collected during
 * dom->update() and not at the release itself. The last test destroys the DOM while handles are
 * still stored inside States and one is held outside.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementHandle.h>
#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/PropDict.h"
#include "fyrne/gui/PropNames.h"
#include "registry/ReferenceCountState.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "support/DomFixture.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <type_traits>
#include <vector>

namespace fyrne::gui {
namespace {

// A small State that opts into being held inside its component.
struct InPlaceState {
  // Stands first because the element is passed to an aggregate State as its first initializer.
  Element element;
  int hits = 0;
  gfx::Vector2<float> offset{};
};

}  // namespace

// The specialization must sit in the namespace of the primary template, not in the unnamed one,
// which is why that namespace is closed above and reopened below. It also has to come before the
// first use of ElementStateWrapper<InPlaceState>, since the wrapper picks its storage from this
// value.
template <>
inline constexpr bool kElementStateHeldInPlace<InPlaceState> = true;

namespace {

using detail::ElementImpl;
using detail::ReferenceCountState;
using testing::DomTest;
using testing::domLog;
using testing::ElementTreeTest;
using testing::kBoxTag;
using testing::kDrawnTag;

// With the trait set, the wrapper's member is the State itself. Without it the member can be
// compared with null, as DestroyWitness does for CountedState.
static_assert(std::is_same_v<decltype(ElementStateWrapper<InPlaceState>::instance), InPlaceState>);
// An aggregate beginning with its element is given it, whichever compiler builds it.
static_assert(detail::kStateTakesElement<InPlaceState>);

// Counts its lives; remembers the element it was made for.
struct CountedState {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  // The default for start lets getOrCreateState build the State from the element alone, while
  // createState passes a start value as well.
  explicit CountedState(Element owner, int start = 0) : element(owner), value(start) { ++constructed; }
  // Deleting the copy also suppresses the implicit move, so the two counters count real objects
  // and no relocated duplicates.
  CountedState(const CountedState&) = delete;
  CountedState& operator=(const CountedState&) = delete;
  ~CountedState() { ++destroyed; }
  Element element;
  int value = 0;
};

class ElementStatesTest : public ElementTreeTest {
protected:
  // The counters are static and outlive a test. A DOM torn down after the previous test's checks
  // may still have raised them, so they start again from zero here.
  void SetUp() override {
    ElementTreeTest::SetUp();
    CountedState::constructed = 0;
    CountedState::destroyed = 0;
  }
};

// One behaviour of the state operations, run on a fresh attached element.
struct StateCase {
  const char* name;
  void (*run)(Element element);
  // Counts constructor runs, including one for a State that is discarded because the element
  // already had one.
  int constructed;
  int destroyed;  // by the end of the case, the element still holding its State
};

// A row's two numbers are CountedState totals. In the second row createState builds a new object
// although one exists, keeps the old one and deletes the new one, which gives 2 constructed and 1
// destroyed.
const StateCase kStateCases[] = {
    {"got or created once, found after", [](Element element) {
       EXPECT_EQ(ElementImpl::getState<CountedState>(element), nullptr);
       CountedState& state = ElementImpl::getOrCreateState<CountedState>(element);
       EXPECT_EQ(&ElementImpl::getOrCreateState<CountedState>(element), &state);
       EXPECT_EQ(ElementImpl::getState<CountedState>(element), &state);
       EXPECT_EQ(state.element, element);
     }, 1, 0},
    {"the creating form keeps the existing State", [](Element element) {
       CountedState& first = ElementImpl::createState<CountedState>(element, element, 1);
       CountedState& second = ElementImpl::createState<CountedState>(element, element, 2);
       EXPECT_EQ(&second, &first);
       EXPECT_EQ(second.value, 1);
       EXPECT_EQ(&ElementImpl::getOrCreateState<CountedState>(element), &first);
     }, 2, 1},
    {"an invalid element's stand-in is replaced by the next", [](Element element) {
       // An invalid element still yields a usable reference. It belongs to no element, and the
       // next request for an invalid element ends its life, so it must not be kept across such a
       // call.
       CountedState& first = ElementImpl::getOrCreateState<CountedState>(Element{});
       first.value = 3;
       EXPECT_FALSE(first.element.isValid());
       EXPECT_EQ(CountedState::destroyed, 0);
       CountedState& second = ElementImpl::createState<CountedState>(Element{}, Element{}, 0);
       EXPECT_EQ(second.value, 0);
       EXPECT_EQ(CountedState::destroyed, 1) << "the first stand-in";
       EXPECT_EQ(ElementImpl::getState<CountedState>(Element{}), nullptr);
       EXPECT_EQ(ElementImpl::getState<CountedState>(element), nullptr);
     }, 2, 1},
    {"a State held in place: the stand-in reads zero, writes reach no element", [](Element element) {
       InPlaceState& standIn = ElementImpl::getOrCreateState<InPlaceState>(Element{});
       EXPECT_EQ(standIn.hits, 0);
       standIn.hits = 9;
       standIn.offset = {4, 5};
       InPlaceState& again = ElementImpl::getOrCreateState<InPlaceState>(Element{});
       EXPECT_EQ(again.hits, 0);
       EXPECT_EQ(again.offset, (gfx::Vector2<float>{0, 0}));
       EXPECT_EQ(ElementImpl::getState<InPlaceState>(element), nullptr);
       InPlaceState& own = ElementImpl::getOrCreateState<InPlaceState>(element);
       EXPECT_EQ(own.hits, 0);
       EXPECT_EQ(own.element, element);
       own.hits = 2;
       EXPECT_EQ(ElementImpl::getState<InPlaceState>(element)->hits, 2);
     }, 0, 0},
};

TEST_F(ElementStatesTest, StateOperations) {
  for (const StateCase& row : kStateCases) {
    SCOPED_TRACE(row.name);
    // Rows share one DOM, and the elements of earlier rows keep their States, so the totals are
    // reset to count this row alone.
    CountedState::constructed = 0;
    CountedState::destroyed = 0;
    row.run(addChild(root(), kBoxTag, row.name));
    EXPECT_EQ(CountedState::constructed, row.constructed);
    EXPECT_EQ(CountedState::destroyed, row.destroyed);
  }
}

// Whether the State was still there when its storage's destroy signal ran.
struct DestroyWitness {
  // Starts false, so a signal that never fires fails the test just as a State deleted too early
  // does.
  bool stateAlive = false;
  void onDestroy(detail::GuiRegistry& registry, detail::GuiEntity entity) {
    stateAlive = CountedState::destroyed == 0 && registry.get<ElementStateWrapper<CountedState>>(entity).instance != nullptr;
  }
};

TEST_F(ElementStatesTest, RemovingTheWrapperDeletesTheStateAfterTheDestroySignal) {
  Element element = addChild(root(), kBoxTag, "a");
  ElementImpl::getOrCreateState<CountedState>(element);
  DestroyWitness witness;
  registry().on_destroy<ElementStateWrapper<CountedState>>().connect<&DestroyWitness::onDestroy>(witness);
  registry().remove<ElementStateWrapper<CountedState>>(element.entity());
  EXPECT_TRUE(witness.stateAlive);
  EXPECT_EQ(CountedState::destroyed, 1);
  EXPECT_EQ(ElementImpl::getState<CountedState>(element), nullptr);
}

TEST_F(ElementStatesTest, DomTeardownDeletesEveryState) {
  for (const char* name : {"a", "b", "c"}) {
    ElementImpl::getOrCreateState<CountedState>(addChild(root(), kBoxTag, name));
  }
  // The three elements are still attached and nothing was removed by hand, so the three deletions
  // come from the teardown alone.
  dom.reset();
  EXPECT_EQ(CountedState::destroyed, 3);
}

class ElementHandleTest : public DomTest {
protected:
  // Returns -1 when the element has no count component, which keeps "no handle left" apart from a
  // stored count of zero.
  int countOf(const Element& element) {
    const auto* state = registry().try_get<ReferenceCountState>(element.entity());
    return state != nullptr ? state->count : -1;
  }
};

// The count goes from 2 to 1 with the first release, and the component disappears with the second.
// Releasing a live handle also resets that handle to the null entity.
TEST_F(ElementHandleTest, HandlesKeepADetachedElementUntilTheLastRelease) {
  Element element = addChild(body(), kBoxTag, "held");
  ElementImpl::getOrCreateState<CountedState>(element);
  element.setProp(detail::kProp<"opacity">, Any(0.5f));
  ElementHandle first(element);
  ElementHandle second(first);
  EXPECT_EQ(countOf(element), 2);
  first.release();
  EXPECT_EQ(countOf(element), 1);
  EXPECT_FALSE(first.isValid());
  EXPECT_EQ(first.entity(), detail::kNullEntity);

  // Detaching makes the element a candidate for collection. The update must pass it over because
  // the second handle still counts.
  element.removeFromParent();
  dom->update();
  ASSERT_TRUE(element.isValid());
  EXPECT_NE(ElementImpl::getState<CountedState>(element), nullptr) << "with all its components";
  EXPECT_EQ(element.getProp(detail::kProp<"opacity">).tryConvert<float>(), 0.5f);

  second.release();
  EXPECT_FALSE(registry().any_of<ReferenceCountState>(element.entity()));
  EXPECT_TRUE(element.isValid()) << "until the next update";
  dom->update();
  EXPECT_FALSE(element.isValid());

  ElementHandle ofInvalid{Element{}};
  EXPECT_FALSE(ofInvalid.isValid());
}

TEST_F(ElementHandleTest, ReleasingTheHandleOfADestroyedElementChangesNothing) {
  Element element = make(kBoxTag, "gone");
  ElementHandle handle(element);
  // Taking the count away by hand lets the update collect the element while the handle still names
  // it.
  registry().remove<ReferenceCountState>(element.entity());
  dom->update();
  ASSERT_FALSE(element.isValid());
  const Element reused = make(kBoxTag, "reused");  // may take the freed index
  // The handle's entity is stale by now. If the release went by index alone, it could reach the
  // element that took over the slot.
  handle.release();
  EXPECT_EQ(handle.entity(), element.entity()) << "the handle keeps its value";
  EXPECT_FALSE(registry().any_of<ReferenceCountState>(reused.entity()));
}

TEST_F(ElementHandleTest, ADocumentRootIsNeverCollected) {
  Element detachedRoot = make(kBoxTag, "another root");  // detached, as a replaced document's
  // This component is what exempts the detached element from collection; the Removed tag stays on
  // it throughout.
  registry().emplace<detail::RootNodeState>(detachedRoot.entity());
  dom->update();
  dom->update();
  EXPECT_TRUE(detachedRoot.isValid());
  EXPECT_TRUE(registry().any_of<detail::Tags::Removed>(detachedRoot.entity()));
}

// Holds handles of elements that are detached for a while and releases them when it goes, as
// a pool of recycled elements does.
struct PoolState {
  std::vector<ElementHandle> kept;
};

// The teardown deletes States whose destructors release handles; the registry is half gone by
// then, so the releases must touch nothing (the address sanitizer build checks). No renderer
// hears a destroy.
TEST_F(ElementHandleTest, TeardownWithHandlesInStatesTouchesNothing) {
  Element owner = addChild(body(), kBoxTag, "owner");
  auto& pool = ElementImpl::getOrCreateState<PoolState>(owner);
  // The remainders by 2 and 3 mix drawn and plain elements with attached and detached ones: 0 is
  // drawn and detached, 1 plain and attached, 2 drawn and attached, 3 plain and detached.
  for (int i = 0; i < 20; ++i) {
    Element kept = addChild(owner, i % 2 == 0 ? kDrawnTag : kBoxTag, "kept" + std::to_string(i));
    pool.kept.emplace_back(kept);
    if (i % 3 == 0) {
      kept.removeFromParent();
    }
  }
  Element detached = make(kDrawnTag, "detached");
  auto& detachedPool = ElementImpl::getOrCreateState<PoolState>(detached);
  // Owner and detached are now both held by this pool, and detached holds a handle to itself, so
  // its count cannot reach zero through its own State. It lives until the DOM goes.
  detachedPool.kept.emplace_back(owner);
  detachedPool.kept.emplace_back(detached);  // holds itself
  // A copy of the handle to "kept0", held outside the registry so that it outlives the DOM.
  ElementHandle outside(pool.kept.front());
  dom->update();
  ASSERT_TRUE(detached.isValid());
  // Drops the lines written so far, so that a "destroy" line found below can only come from the
  // teardown.
  domLog().clear();

  dom.reset();
  EXPECT_EQ(std::count_if(domLog().begin(), domLog().end(), [](const std::string& line) { return line.starts_with("destroy"); }), 0);
  // The registry no longer exists here, so the release may only reset the handle.
  outside.release();
  EXPECT_FALSE(outside.isValid());
  EXPECT_FALSE(outside.element().isValid());
}

}  // namespace
}  // namespace fyrne::gui
