#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

namespace fyrne::gui {
namespace {

using detail::ElementImpl;
using testing::ElementTreeTest;
using testing::kBoxTag;

// Counts its lives; remembers the element it was made for.
struct CountedState {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  explicit CountedState(Element owner) : element(owner) { ++constructed; }
  CountedState(const CountedState&) = delete;
  CountedState& operator=(const CountedState&) = delete;
  ~CountedState() { ++destroyed; }
  Element element;
  int value = 0;
};

class ElementStatesTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    CountedState::constructed = 0;
    CountedState::destroyed = 0;
  }
};

TEST_F(ElementStatesTest, OneStatePerElementMadeForItAndGoneWithIt) {
  Element element = addChild(root(), kBoxTag, "a");
  EXPECT_EQ(ElementImpl::getState<CountedState>(element), nullptr);

  CountedState& state = ElementImpl::getOrCreateState<CountedState>(element);
  state.value = 7;
  EXPECT_EQ(&ElementImpl::getOrCreateState<CountedState>(element), &state);
  EXPECT_EQ(ElementImpl::getState<CountedState>(element), &state);
  EXPECT_EQ(state.element, element);
  EXPECT_EQ(CountedState::constructed, 1);

  registry().remove<ElementStateWrapper<CountedState>>(element.entity());
  EXPECT_EQ(CountedState::destroyed, 1);
  EXPECT_EQ(ElementImpl::getState<CountedState>(element), nullptr);
}

TEST_F(ElementStatesTest, InvalidElementGetsAStandInThatTheNextCallReplaces) {
  CountedState& first = ElementImpl::getOrCreateState<CountedState>(Element{});
  first.value = 3;
  EXPECT_FALSE(first.element.isValid());
  EXPECT_EQ(ElementImpl::getState<CountedState>(Element{}), nullptr);

  CountedState& second = ElementImpl::getOrCreateState<CountedState>(Element{});
  EXPECT_EQ(second.value, 0);
  EXPECT_EQ(CountedState::destroyed, 1);  // the first stand-in
}

TEST_F(ElementStatesTest, DomTeardownDeletesEveryState) {
  for (const char* name : {"a", "b", "c"}) {
    ElementImpl::getOrCreateState<CountedState>(addChild(root(), kBoxTag, name));
  }
  dom.reset();
  EXPECT_EQ(CountedState::destroyed, 3);
}

}  // namespace
}  // namespace fyrne::gui
