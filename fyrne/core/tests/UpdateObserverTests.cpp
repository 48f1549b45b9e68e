/*
 * Checks which entities an UpdateObserver gathers from the changes of a storage between two
 * flushes. A typical test connects a subscription made of entity, component type, field and scope,
 * changes the storage, and compares the ids that flushed returns. Two tests also attach listeners
 * to the observer's signals, and one of these changes the storage from a second thread. The
 * fixture attaches the observer once the storage is set up and destroys it before the storage is
 * torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "fyrne/UpdateObserver.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Named;
using testing::Position;
using testing::typeIdOf;

class UpdateObserverTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  void SetUp() override {
    StorageKindTest::SetUp();
    m_observer->setStorage(&storage());
  }
  void TearDown() override {
    m_observer.reset();
    StorageKindTest::TearDown();
  }
  UpdateObserver& observer() { return *m_observer; }
  // Flushes first, since updated() is filled by that, and so consumes the pending changes: a
  // second call in a row returns nothing new. The sorted copy can be compared with ids in creation
  // order.
  std::vector<EntityId> flushed() {
    observer().flush();
    std::vector<EntityId> ids(observer().updated().begin(), observer().updated().end());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::unique_ptr<UpdateObserver> m_observer = std::make_unique<UpdateObserver>();
};

TEST_F(UpdateObserverTest, WhatASubscriptionHears) {
  const FieldId xField = typeInfo<Position>().getField("x").id;
  const FieldInfo& yField = typeInfo<Position>().getField("y");
  const FieldInfo& xInfo = typeInfo<Position>().getField("x");

  const EntityId e = storage().create();
  ASSERT_TRUE(storage().assign(e, ComponentData<>(Position{})));
  // Connected after the component was assigned, so that assignment is not heard. From here a write
  // to y stays silent and a write to x is recorded.
  observer().connect(e, typeIdOf<Position>(), xField, ObserverScope::kSelf);

  ASSERT_TRUE(storage().setField(e, yField, Any(3)));
  EXPECT_TRUE(flushed().empty());
  ASSERT_TRUE(storage().setField(e, xInfo, Any(3)));
  EXPECT_EQ(flushed(), (std::vector<EntityId>{e}));
  // Replacing or removing the whole component also reaches a subscription to a single field.
  ASSERT_TRUE(storage().assignOrUpdate<Position>(e, Position{}));
  EXPECT_EQ(flushed(), (std::vector<EntityId>{e}));
  ASSERT_TRUE(storage().remove(e, typeIdOf<Position>()));
  EXPECT_EQ(flushed(), (std::vector<EntityId>{e}));
  // Two flushes without changes leave nothing.
  EXPECT_TRUE(flushed().empty());

  // Children: destroying one records it; the root with kSelf means its children.
  const EntityId parent = storage().create();
  const EntityId kid = storage().create();
  ASSERT_TRUE(storage().setParent(kid, parent));
  observer().connect(parent, TypeId{0}, FieldId{0}, ObserverScope::kChildren);
  observer().connect(EntityId{0}, TypeId{0}, FieldId{0}, ObserverScope::kSelf);
  (void)flushed();
  // The flush just before discards what the set-up recorded. The destroyed entity is then heard
  // through its parent's subscription and the new one through the root's, and the destroyed id is
  // still reported.
  storage().destroy(kid);
  const EntityId top = storage().create();
  EXPECT_EQ(flushed(), (std::vector<EntityId>{kid, top}));
}

TEST_F(UpdateObserverTest, CollectAndDisconnect) {
  const EntityId parent = storage().create();
  const EntityId a = storage().create();
  const EntityId b = storage().create();
  ASSERT_TRUE(storage().setParent(a, parent));
  ASSERT_TRUE(storage().setParent(b, parent));
  ASSERT_TRUE(storage().assign(b, ComponentData<>(Named{"b", 0})));
  observer().connect(parent, TypeId{0}, FieldId{0}, ObserverScope::kSelfAndChildren);
  // Gathers the entities the subscription covers although none changed since it was connected: the
  // parent and its two children make 3.
  EXPECT_EQ(observer().collect(), 3u);
  EXPECT_EQ(flushed(), (std::vector<EntityId>{parent, a, b}));

  // disconnectEntity drops the entity's own pending change and its subscriptions.
  ASSERT_TRUE(storage().assign(parent, ComponentData<>(Named{"p", 0})));
  ASSERT_TRUE(storage().assign(a, ComponentData<>(Position{})));
  // The child's change was recorded before this call and is still delivered. The later change to b
  // goes unheard, because the subscription covering it belonged to the parent.
  observer().disconnectEntity(parent);
  EXPECT_EQ(flushed(), (std::vector<EntityId>{a}));
  ASSERT_TRUE(storage().assign(b, ComponentData<>(Position{})));
  EXPECT_TRUE(flushed().empty());
}

TEST_F(UpdateObserverTest, EntityListenersAndStorageDeath) {
  std::vector<EntityId> told;
  struct Listener {
    std::vector<EntityId>* told;
    void hit(EntityId e) { told->push_back(e); }
  } listener{&told};
  observer().onEntityChange().connect<&Listener::hit>(listener);
  auto doomed = std::make_unique<testing::MainStorage>(&m_counter);
  observer().setStorage(doomed.get());
  const EntityId e = doomed->create();
  observer().connect(e, TypeId{0}, FieldId{0}, ObserverScope::kSelf);
  ASSERT_TRUE(doomed->assign(e, ComponentData<>(Position{})));
  // The listener has been told already, although nothing was flushed: this signal fires at the
  // change itself.
  EXPECT_EQ(told, (std::vector<EntityId>{e}));
  // The assignment above is still pending here. The storage's destruction discards it, so the next
  // flush yields nothing.
  doomed.reset();
  EXPECT_TRUE(flushed().empty());
  observer().disconnect();  // touches no storage
}

TEST_F(UpdateObserverTest, WorkerChangesAreSeenAtFlush) {
  const EntityId parent = storage().create();
  observer().connect(parent, typeIdOf<Position>(), FieldId{0}, ObserverScope::kChildren);
  int notified = 0;
  struct Counter {
    int* count;
    void hit() { ++*count; }
  } counter{&notified};
  observer().onChange().connect<&Counter::hit>(counter);
  // Collects across flushes, since one flush reports only part of the worker's entities and may
  // report one again.
  DenseSet<EntityId> seen(8);
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) {
      const EntityId e = storage().create();
      EXPECT_TRUE(storage().setParent(e, parent));
      // The entity is a child of the parent by now, so this assignment falls within the
      // subscription's scope.
      EXPECT_TRUE(storage().assign(e, ComponentData<>(Position{i, 0})));
    }
  });
  auto tick = [&] {
    // Has to come before the observer's flush: it delivers the signals of the worker's changes,
    // which the observer then publishes.
    storage().flushSignals();
    observer().flush();
    for (EntityId e : observer().updated()) {
      seen.insert(e);
    }
  };
  // These rounds race with the worker and may see any number of its entities. Only the round after
  // the join is sure to pick up the rest, so the count of 20 is checked after it.
  for (int i = 0; i < 5; ++i) {
    tick();
  }
  worker.join();
  tick();
  EXPECT_EQ(seen.size(), 20u);
  // Many changes can share one flush, so at least one notification is all that can be required.
  EXPECT_GE(notified, 1);
}

// Uses no fixture, because its SetUp would attach a storage. Connecting before setStorage ends the
// process with code 1.
TEST(UpdateObserverDeathTest, ConnectWithoutStorage) {
  EXPECT_EXIT(
      {
        UpdateObserver observer;
        observer.connect(EntityId{1}, TypeId{0}, FieldId{0}, ObserverScope::kSelf);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fyrne
