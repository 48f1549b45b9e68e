#include <fyrne/EntityHandle.h>
#include <fyrne/ObserverScope.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeDb.h>
#include <fyrne/TypeSet.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ObserverCallbacks.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "elements/ObserverElement.h"
#include "support/ViewElementFixture.h"

namespace fyrne::gui {
namespace {

using testing::kViewProp;
using testing::kViewTag;

// The component an observed entity carries, and one that keeps it out.
struct ShownRow {
  int value = 0;
};
struct HiddenRow {
  int value = 0;
};
struct ViewModelTag {};

// What the callbacks saw, as lines: "make <entity> <recycled?>", "update <entity>".
struct Calls {
  std::vector<std::string> lines;
  std::vector<Element> made;
  bool refuse = false;        // the factory makes nothing
  bool rejectOdd = false;     // the filter rejects odd values
  bool destroyInFilter = false;  // the filter destroys the entity on another thread
};
Calls& calls() {
  static Calls log;
  return log;
}

std::string idText(EntityId entity) { return std::to_string(static_cast<std::uint32_t>(entity)); }

int valueOf(const BasicEntityHandle<0>& entity) {
  auto row = entity.storage()->get<ShownRow>(entity.entity());
  return row ? row->value()->value : -1;
}

// Appends the child (the recycled one when offered) and names its entity, as the script
// factories do.
Element makeRow(Element observer, Element recycled, const BasicEntityHandle<0>& entity) {
  calls().lines.push_back("make " + idText(entity.entity()) + (recycled.isValid() ? " recycled" : ""));
  if (calls().refuse) {
    return {};
  }
  Element child = recycled.isValid() ? recycled : Element::create(observer.registry(), kViewTag<"element">);
  observer.children().append(child);
  child.setProp(kViewProp<"entity">, Any(entity.entity()));
  calls().made.push_back(child);
  return child;
}
void updateRow(Element, Element child, const BasicEntityHandle<0>& entity) {
  calls().lines.push_back("update " + idText(entity.entity()));
  child.setProp(kViewProp<"tooltipId">, Any(std::to_string(valueOf(entity))));
}
bool keepEven(Element, const BasicEntityHandle<0>& entity) {
  if (calls().destroyInFilter) {
    std::thread worker([&] { (void)entity.storage()->destroy(entity.entity()); });
    worker.join();
    return true;
  }
  return !calls().rejectOdd || valueOf(entity) % 2 == 0;
}

// An observer element under the body watching the root's children with a ShownRow.
class ObserverElementTest : public testing::ViewElementTest {
protected:
  void SetUp() override {
    ViewElementTest::SetUp();
    calls() = {};
    startGui([] {
      db().bindModule<ViewModelTag>("viewmodels", [](TypeDb& types) {
        types.registerModel<ShownRow>("ShownRow", [](TypeBuilder<ShownRow>& t) { t.bindField<&ShownRow::value>("value"); });
        types.registerModel<HiddenRow>("HiddenRow", [](TypeBuilder<HiddenRow>& t) { t.bindField<&HiddenRow::value>("value"); });
      });
    });
    storage = host().system().context().storage;
    observer = add(body(), kViewTag<"observer">);
  }

  static TypeSet rows() { return TypeSet{typeInfo<ShownRow>().id}; }
  void watchRows(ObserverScope scope = ObserverScope::kChildren) {
    observer.setProp(kViewProp<"observer.scope">, Any(scope));
    observer.setProp(kViewProp<"observer.requiredTypes">, Any(rows()));
    observer.setProp(kViewProp<"observer.rejectedTypes">, Any(TypeSet{typeInfo<HiddenRow>().id}));
  }
  void setCallbacks(bool updater, bool filter) {
    observer.setProp(kViewProp<"observer.factory">, Any(ObserverFactory{&makeRow}));
    if (updater) {
      observer.setProp(kViewProp<"observer.updater">, Any(ObserverUpdater{&updateRow}));
    }
    if (filter) {
      observer.setProp(kViewProp<"observer.filter">, Any(ObserverFilter{&keepEven}));
    }
  }
  EntityId addRow(int value, EntityId parent = EntityId{0}) {
    const EntityId entity = storage->create();
    if (parent != EntityId{0}) {
      EXPECT_TRUE(storage->setParent(entity, parent));
    }
    EXPECT_TRUE(storage->assignOrUpdate<ShownRow>(entity, ShownRow{value}));
    return entity;
  }
  void setValue(EntityId entity, int value) { EXPECT_TRUE(storage->assignOrUpdate<ShownRow>(entity, ShownRow{value})); }
  // A state pass for prop changes and a tick for storage changes.
  void settle() {
    dom->update();
    host().tick();
    dom->update();
  }
  // The entity of each child, in child order.
  std::vector<EntityId> shown() const {
    std::vector<EntityId> entities;
    for (const Element& child : observer.children()) {
      entities.push_back(child.getProp(kViewProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0}));
    }
    return entities;
  }
  std::vector<std::string> takeLines() { return std::exchange(calls().lines, {}); }

  Storage* storage = nullptr;
  Element observer;
};

struct MatchCase {
  std::string name;
  bool setTypes;
  bool emptyTypes;
  ObserverScope scope;
  bool expectRows;
};

// Without required types, or with an empty set outside the children scope, nothing is watched;
// an empty set with the children scope watches every child entity.
TEST_F(ObserverElementTest, RequiredTypesAndScopeChooseTheEntities) {
  const std::vector<MatchCase> cases{
      {"unset types", false, false, ObserverScope::kChildren, false},
      {"empty types, self", true, true, ObserverScope::kSelf, false},
      {"empty types, self and children", true, true, ObserverScope::kSelfAndChildren, false},
      {"empty types, children", true, true, ObserverScope::kChildren, true},
      {"rows, children", true, false, ObserverScope::kChildren, true},
  };
  const EntityId a = addRow(1);
  const EntityId b = addRow(2);
  setCallbacks(false, false);
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    observer.setProp(kViewProp<"observer.scope">, Any(c.scope));
    if (c.setTypes) {
      observer.setProp(kViewProp<"observer.requiredTypes">, Any(c.emptyTypes ? TypeSet{} : rows()));
    } else {
      observer.removeProp(kViewProp<"observer.requiredTypes">);
    }
    settle();
    EXPECT_EQ(shown(), c.expectRows ? (std::vector<EntityId>{a, b}) : std::vector<EntityId>{});
  }
}

// Without a factory the observer is not flushed and makes nothing, even as the storage changes.
TEST_F(ObserverElementTest, WithoutAFactoryNothingIsMade) {
  watchRows();
  (void)addRow(1);
  settle();
  (void)addRow(2);
  settle();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(takeLines().empty());
}

// Children come, change and go with their entities; the updater's first call comes in the same
// sync as the child, and a rejected component takes the child out.
TEST_F(ObserverElementTest, ChildrenFollowTheStorage) {
  watchRows();
  setCallbacks(true, false);
  const EntityId a = addRow(1);
  settle();
  EXPECT_EQ(shown(), std::vector<EntityId>{a});
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"make " + idText(a), "update " + idText(a)}));

  const EntityId b = addRow(2);
  host().tick();
  EXPECT_EQ(shown(), (std::vector<EntityId>{a, b})) << "a storage change shows after the tick that publishes it";
  EXPECT_EQ(takeLines(), (std::vector<std::string>{"make " + idText(b), "update " + idText(b)}));

  setValue(a, 7);
  host().tick();
  EXPECT_EQ(takeLines(), std::vector<std::string>{"update " + idText(a)});
  EXPECT_EQ(observer.children().at(0).getProp(kViewProp<"tooltipId">).tryConvert<std::string>(), "7");

  EXPECT_TRUE(storage->assignOrUpdate<HiddenRow>(b, HiddenRow{}));
  host().tick();
  EXPECT_EQ(shown(), std::vector<EntityId>{a});
  EXPECT_EQ(ObserverElement::pooledCount(observer), 1);
}

// Removing the matching component pools the child; adding it again reuses the pooled element.
// Changing "entity" pools the old matches' children and offers them for the new matches.
TEST_F(ObserverElementTest, ChildrenTakenOutArePooledAndReused) {
  watchRows();
  setCallbacks(false, false);
  const EntityId a = addRow(1);
  settle();
  const Element first = observer.children().at(0);
  (void)takeLines();

  EXPECT_TRUE(storage->remove(a, typeInfo<ShownRow>().id));
  host().tick();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(ObserverElement::pooledCount(observer), 1);
  setValue(a, 3);
  host().tick();
  EXPECT_EQ(takeLines(), std::vector<std::string>{"make " + idText(a) + " recycled"});
  ASSERT_EQ(shown(), std::vector<EntityId>{a});
  EXPECT_EQ(observer.children().at(0), first);
  EXPECT_EQ(ObserverElement::pooledCount(observer), 0);

  const EntityId group = storage->create();
  const EntityId inside = addRow(5, group);
  host().tick();
  (void)takeLines();
  observer.setProp(kViewProp<"entity">, Any(group));
  settle();
  EXPECT_EQ(shown(), std::vector<EntityId>{inside});
  EXPECT_EQ(observer.children().at(0), first) << "the old match's child serves the new match";
  EXPECT_EQ(takeLines(), std::vector<std::string>{"make " + idText(inside) + " recycled"});
}

// A filter that rejects on entry leaves no entry; one that starts rejecting takes the child out
// at the entity's next update and makes it again when it accepts again.
TEST_F(ObserverElementTest, TheFilterKeepsAndDropsChildren) {
  watchRows();
  setCallbacks(true, true);
  calls().rejectOdd = true;
  const EntityId odd = addRow(1);
  const EntityId even = addRow(2);
  settle();
  EXPECT_EQ(shown(), std::vector<EntityId>{even});

  setValue(even, 3);
  host().tick();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(ObserverElement::pooledCount(observer), 1);
  setValue(even, 4);
  host().tick();
  EXPECT_EQ(shown(), std::vector<EntityId>{even});

  // The first build gave the entity it rejected an entry without a child, which its next
  // accepted change fills; an entity rejected as it entered in a sync has no entry and gets no
  // child until the filter changes.
  const EntityId late = addRow(3);
  host().tick();
  calls().rejectOdd = false;
  setValue(odd, 5);
  setValue(late, 5);
  host().tick();
  EXPECT_EQ(shown(), (std::vector<EntityId>{even, odd}));
}

// A factory that makes nothing leaves no entry; in a rebuild it leaves the old child where it
// is. A new factory's children take the old ones' places.
TEST_F(ObserverElementTest, FactoriesMakeOrKeepChildrenInPlace) {
  watchRows();
  calls().refuse = true;
  setCallbacks(false, false);
  const EntityId a = addRow(1);
  settle();
  EXPECT_TRUE(shown().empty());

  calls().refuse = false;
  const EntityId b = addRow(2);
  const EntityId c = addRow(3);
  host().tick();
  ASSERT_EQ(shown(), (std::vector<EntityId>{b, c}));
  Element marker = add(observer, kViewTag<"element">);  // a child the observer does not own
  observer.children().append(observer.children().at(0));
  ASSERT_EQ(observer.children().at(1), marker);
  const Element oldB = observer.children().at(2);
  const Element oldC = observer.children().at(0);

  // Another factory function: each new child replaces the old one at its place.
  observer.setProp(kViewProp<"observer.factory">, Any(ObserverFactory{+[](Element o, Element r, const BasicEntityHandle<0>& e) {
                     return makeRow(o, r, e);
                   }}));
  settle();
  ASSERT_EQ(observer.children().size(), 3);
  EXPECT_EQ(observer.children().at(1), marker);
  EXPECT_EQ(shown()[0], c);
  EXPECT_EQ(shown()[2], b);
  EXPECT_NE(observer.children().at(0), oldC);
  EXPECT_NE(observer.children().at(2), oldB);
  (void)a;

  calls().refuse = true;
  observer.setProp(kViewProp<"observer.factory">, Any(ObserverFactory{&makeRow}));
  const Element keptC = observer.children().at(0);
  settle();
  EXPECT_EQ(observer.children().at(0), keptC) << "a factory that makes nothing leaves the old child";
}

// An entity destroyed on another thread after the flush reported it gets no child.
TEST_F(ObserverElementTest, AnEntityGoneBeforeItsChildIsMadeIsSkipped) {
  watchRows();
  setCallbacks(false, true);
  settle();
  calls().destroyInFilter = true;
  (void)addRow(2);
  host().tick();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(takeLines().empty());
  calls().destroyInFilter = false;
  host().tick();
  EXPECT_TRUE(shown().empty());
}

// Pooled children go with the DOM: the address sanitizer run shows nothing leaks.
TEST_F(ObserverElementTest, PooledChildrenGoWithTheDom) {
  watchRows();
  setCallbacks(false, false);
  const EntityId a = addRow(1);
  (void)addRow(2);
  settle();
  EXPECT_TRUE(storage->remove(a, typeInfo<ShownRow>().id));
  host().tick();
  ASSERT_EQ(ObserverElement::pooledCount(observer), 1);
  dom.reset();
}

}  // namespace
}  // namespace fyrne::gui
