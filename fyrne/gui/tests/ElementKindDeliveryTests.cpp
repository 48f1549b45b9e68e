#include <fyrne/EventListener.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ChangeEvent.h>
#include <fyrne/gui/events/ElementResizeEvent.h>

#include "fyrne/gui/EventSignals.h"
#include "support/AllocationCounter.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// Deliveries to the handlers that element kinds connect through EventSignals::connectHandler.

namespace fyrne::gui {
namespace {

using detail::EventSignals;
using events::ChangeEvent;
using events::ElementResizeEvent;
using testing::ElementTreeTest;
using testing::kBoxTag;

// "element:phase" per handler call, and whether the call's event offered a handled flag.
struct Heard {
  std::vector<std::string> lines;
  std::vector<Element> elements;
  bool sawFlag = false;
};

Heard& heard() {
  static Heard log;
  return log;
}

template <typename E>
void record(const Element& element, const E& event) {
  EXPECT_EQ(event.current, element) << "a handler runs for the element it was connected on";
  heard().lines.push_back(element.id() + ":" + std::to_string(static_cast<int>(event.phase)));
  heard().elements.push_back(element);
  heard().sawFlag = heard().sawFlag || event.handledFlag != nullptr;
}

// Keeps only the element, in room reserved beforehand: it allocates nothing.
void keepElement(const Element& element, const ChangeEvent&) { heard().elements.push_back(element); }

template <typename E>
void recordAndHandle(const Element& element, const E& event) {
  record(element, event);
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

void countCall(const Element&, const ChangeEvent&) { heard().lines.emplace_back("count"); }

// Under the body: a > b > gap > target; "gap" never listens.
class ElementKindDeliveryTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    heard() = {};
    a = addChild(root(), kBoxTag, "a");
    b = addChild(a, kBoxTag, "b");
    gap = addChild(b, kBoxTag, "gap");
    target = addChild(gap, kBoxTag, "target");
  }

public:  // named by the case tables
  Element a;
  Element b;
  Element gap;
  Element target;
};

struct Connection {
  Element ElementKindDeliveryTest::*element;
  EventSignals::Handler<ChangeEvent> handler;
};

struct DeliveryCase {
  const char* name;
  std::vector<Connection> connections;  // in the order of connecting
  std::vector<std::string> heard;
  Element ElementKindDeliveryTest::*result;  // null: the invalid element
};

using T = ElementKindDeliveryTest;
constexpr auto kBubble = "3";

TEST_F(ElementKindDeliveryTest, ThreePhaseDeliveries) {
  const std::vector<DeliveryCase> cases = {
      {"no listeners anywhere", {}, {}, nullptr},
      {"the target handles it",
       {{&T::a, &record<ChangeEvent>}, {&T::b, &record<ChangeEvent>}, {&T::target, &recordAndHandle<ChangeEvent>}},
       {"target:2"},
       &T::target},
      {"the nearest listening ancestor handles it",
       {{&T::a, &record<ChangeEvent>}, {&T::b, &recordAndHandle<ChangeEvent>}},
       {std::string("b:") + kBubble},
       &T::b},
      {"nobody handles it",
       {{&T::a, &record<ChangeEvent>}, {&T::target, &record<ChangeEvent>}},
       {"target:2", std::string("a:") + kBubble},
       nullptr},
      {"two handlers of one list both run",
       {{&T::a, &record<ChangeEvent>}, {&T::target, &record<ChangeEvent>}, {&T::target, &recordAndHandle<ChangeEvent>}},
       {"target:2", "target:2"},
       &T::target},
  };
  for (const DeliveryCase& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    for (const Connection& connection : row.connections) {
      EventSignals::connectHandler<ChangeEvent>(this->*connection.element, connection.handler);
    }
    const Element result = target.dispatchEvent(ChangeEvent{});
    EXPECT_EQ(heard().lines, row.heard);
    EXPECT_EQ(result, row.result != nullptr ? this->*row.result : Element{});
    EXPECT_EQ(result.isValid(), row.result != nullptr);
  }
}

TEST_F(ElementKindDeliveryTest, TargetOnlyEventsRunBothListsWithoutAFlag) {
  Element detached = make(kBoxTag, "detached");
  for (const Element& element : {target, detached}) {
    SCOPED_TRACE(element.id());
    heard() = {};
    EventSignals::connectHandler<ElementResizeEvent>(b, &recordAndHandle<ElementResizeEvent>);
    EventSignals::connectHandler<ElementResizeEvent>(element, &recordAndHandle<ElementResizeEvent>);
    int captured = 0;
    bool captureSawFlag = false;
    EventHandler<ElementResizeEvent> capture([&](const ElementResizeEvent& event) {
      ++captured;
      captureSawFlag = event.handledFlag != nullptr;
    });
    detail::ElementImpl::ensureListenerList(element, true)->connect<ElementResizeEvent>(&capture);

    const Element result = element.dispatchEvent(ElementResizeEvent{});
    EXPECT_EQ(captured, 1);
    EXPECT_EQ(heard().lines, (std::vector<std::string>{element.id() + ":2"}));
    EXPECT_FALSE(heard().sawFlag);
    EXPECT_FALSE(captureSawFlag);
    EXPECT_FALSE(result.isValid());
  }
}

TEST_F(ElementKindDeliveryTest, ConnectingAFunctionAgainReplacesItsConnection) {
  EventSignals::connectHandler<ChangeEvent>(target, &record<ChangeEvent>);
  EventSignals::connectHandler<ChangeEvent>(target, &countCall);
  EventSignals::connectHandler<ChangeEvent>(target, &record<ChangeEvent>);
  target.dispatchEvent(ChangeEvent{});
  // The function connected again is the newest, so it runs first, and once.
  EXPECT_EQ(heard().lines, (std::vector<std::string>{"target:2", "count"}));
}

TEST_F(ElementKindDeliveryTest, OneFunctionOnManyElementsServesEachItsOwnCall) {
  std::vector<Element> elements;
  for (int i = 0; i < 50; ++i) {
    elements.push_back(addChild(b, kBoxTag, "e" + std::to_string(i)));
    EventSignals::connectHandler<ElementResizeEvent>(elements.back(), &record<ElementResizeEvent>);
  }
  for (const Element& element : elements) {
    element.dispatchEvent(ElementResizeEvent{});
  }
  EXPECT_EQ(heard().elements, elements);
}

TEST_F(ElementKindDeliveryTest, HundredTwentyEightListeningAncestorsAllRunWithoutAllocating) {
  std::vector<Element> listening;
  Element tip = target;
  for (int i = 0; i < 128; ++i) {
    tip = addChild(tip, kBoxTag, "l" + std::to_string(i));
    listening.push_back(tip);
    EventSignals::connectHandler<ChangeEvent>(tip, &keepElement);
    tip = addChild(tip, kBoxTag, "quiet" + std::to_string(i));
  }
  const Element deepest = addChild(tip, kBoxTag, "deepest");
  deepest.dispatchEvent(ChangeEvent{});  // makes the event type's box
  heard() = {};
  heard().elements.reserve(256);
  std::size_t allocations = 0;
  {
    const fyrne::testing::AllocationCounter counter;
    deepest.dispatchEvent(ChangeEvent{});
    allocations = counter.count();
  }
  ASSERT_EQ(heard().elements.size(), 128u);
  EXPECT_EQ(heard().elements.front(), listening.back()) << "the nearest first in the bubble phase";
  EXPECT_EQ(heard().elements.back(), listening.front());
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace fyrne::gui
