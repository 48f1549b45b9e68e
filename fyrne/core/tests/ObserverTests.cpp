/*
 * Exercises the observer that turns a storage's change signals into three sets: entities that
 * entered its filter, were updated, or exited. The usual order is to connect, validate so that
 * entities already present are taken in, change the storage, flush the storage's signals and then
 * flush the observer, after which the sets are read. Changes between two flushes are folded
 * together, so the tests compare net results and not single events. Further tests cover the self
 * scope, disconnecting, a storage that is destroyed before its observer, and commits made on
 * worker threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/Observer.h"
#include "fyrne/detail/StagingStorage.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Marker;
using testing::Named;
using testing::Position;
using testing::typeIdOf;

// The expectations are compared as vectors, so the set's iteration order has to be taken out
// first.
std::vector<EntityId> sorted(const DenseSet<EntityId>& set) {
  std::vector<EntityId> ids(set.begin(), set.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

class ObserverTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  // The observer goes before the base fixture takes its own state down, so it does not stay
  // connected beyond that point.
  void TearDown() override {
    m_observer.reset();
    StorageKindTest::TearDown();
  }

  Observer& observer() { return *m_observer; }
  // Stands for one tick: the storage hands out its pending signals first, then the observer
  // publishes what they amount to.
  void flush() {
    storage().flushSignals();
    observer().flush();
  }
  void validateAndFlush() {
    observer().validate();
    flush();
  }
  // Only the observer's sets are sorted here, so the expected lists have to be passed in ascending
  // id order.
  void expectSets(const std::vector<EntityId>& entered, const std::vector<EntityId>& updated,
                  const std::vector<EntityId>& exited) {
    EXPECT_EQ(sorted(observer().entered()), entered);
    EXPECT_EQ(sorted(observer().updated()), updated);
    EXPECT_EQ(sorted(observer().exited()), exited);
  }
  // The parent is set before the components, so a connected observer first meets a child without
  // them and sees each one arrive in the order given. Parent 0 makes a top-level entity.
  EntityId childWith(EntityId parent, std::initializer_list<std::function<void(EntityId)>> adds = {}) {
    const EntityId e = storage().create();
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(storage().setParent(e, parent));
    for (const auto& add : adds) {
      add(e);
    }
    return e;
  }
  // Returns a step for later with its own copy of the data, so childWith can be given a list of
  // them before the entity exists.
  std::function<void(EntityId)> add(ComponentData<> data) {
    return [this, data](EntityId e) { ASSERT_TRUE(storage().assign(e, data)); };
  }

  std::unique_ptr<Observer> m_observer = std::make_unique<Observer>();
};

// The scenarios of the observer's contract, each on a fresh parent: the observer watches
// the parent's children requiring Position and rejecting Marker (or, with no requirement,
// only rejecting Marker), and the sets seen at one flush.
TEST_F(ObserverTest, ChildScenarios) {
  struct Case {
    const char* name;
    bool required;
    // Runs after connect + validate + a first flush; returns the entities of the expectation.
    std::function<void(EntityId parent, std::vector<EntityId>& ids)> act;
    // Indices are used because the entities are created only when act runs.
    std::vector<int> entered, updated, exited;  // indices into ids
  };
  // An entering entity is listed as updated too, whereas an exiting one is listed in exited only.
  // An entity whose membership ends up unchanged, but which was touched, is just updated.
  const std::vector<Case> cases = {
      {"gaining the required type enters", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p));
         ASSERT_TRUE(storage().assign(ids[0], ComponentData<>(Position{})));
       },
       {0}, {0}, {}},
      {"losing it exits", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         // Publishes the entry first, so the sets compared at the end hold only what the following
         // change causes.
         validateAndFlush();
         ASSERT_TRUE(storage().remove(ids[0], typeIdOf<Position>()));
       },
       {}, {}, {0}},
      {"entered and destroyed before the flush is in no set", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         // No flush has published the entry yet, so there is nothing to report as exited either.
         storage().destroy(ids[0]);
       },
       {}, {}, {}},
      {"without requirement a component change updates a member", false,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         validateAndFlush();
         // With an empty requirement neither change affects membership, so gaining Named and
         // losing Position fold into one update.
         ASSERT_TRUE(storage().assign(ids[0], ComponentData<>(Named{"n", 0})));
         ASSERT_TRUE(storage().remove(ids[0], typeIdOf<Position>()));
       },
       {}, {0}, {}},
      {"without requirement destroying a member exits it", false,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         validateAndFlush();
         storage().destroy(ids[0]);
       },
       {}, {}, {0}},
      {"a rejected component makes a member exit", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         validateAndFlush();
         ASSERT_TRUE(storage().assign(ids[0], ComponentData<>(Marker{})));
       },
       {}, {}, {0}},
      {"removing the rejected component enters again", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{})), add(ComponentData<>(Marker{}))}));
         validateAndFlush();
         // Marker kept the entity out during the flush above although it had Position; removing it
         // is the only change that makes it match.
         ASSERT_TRUE(storage().remove(ids[0], typeIdOf<Marker>()));
       },
       {0}, {0}, {}},
      {"moving in with two required components enters once, moving out exits", true,
       [&](EntityId p, auto& ids) {
         // Starts outside the observed parent with both types already in place, so setParent alone
         // has to bring it in.
         ids.push_back(childWith(EntityId{0}, {add(ComponentData<>(Position{})), add(ComponentData<>(Named{"moving", 0}))}));
         ids.push_back(childWith(p, {add(ComponentData<>(Position{})), add(ComponentData<>(Named{"leaving", 0}))}));
         validateAndFlush();
         ASSERT_TRUE(storage().setParent(ids[0], p));
         ASSERT_TRUE(storage().setParent(ids[1], EntityId{0}));
       },
       {0}, {0}, {1}},
      {"leaving and coming back is an update only", true,
       [&](EntityId p, auto& ids) {
         ids.push_back(childWith(p, {add(ComponentData<>(Position{}))}));
         validateAndFlush();
         ASSERT_TRUE(storage().remove(ids[0], typeIdOf<Position>()));
         // The entity matches again before the flush, so removal and return cancel out and neither
         // an exit nor an entry is reported.
         ASSERT_TRUE(storage().assign(ids[0], ComponentData<>(Position{})));
       },
       {}, {0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityId parent = storage().create();
    TypeSet required = c.required ? TypeSet{typeIdOf<Position>()} : TypeSet{};
    // This scenario is recognised by its name: "two required" widens the requirement to Position
    // and Named, so renaming the case changes what it tests.
    if (std::string(c.name).find("two required") != std::string::npos) {
      required = TypeSet{typeIdOf<Position>(), typeIdOf<Named>()};
    }
    // The same observer is connected anew for each case. The flush that follows takes away what
    // switching from the previous parent reports, so only the changes made by act are compared.
    observer().connect(&storage(), parent, required, TypeSet{typeIdOf<Marker>()}, ObserverScope::kChildren);
    validateAndFlush();
    std::vector<EntityId> ids;
    c.act(parent, ids);
    flush();
    // Turns the indices into ids and sorts them, as expectSets needs.
    auto pick = [&](const std::vector<int>& indices) {
      std::vector<EntityId> picked;
      for (int i : indices) {
        picked.push_back(ids[static_cast<std::size_t>(i)]);
      }
      std::sort(picked.begin(), picked.end());
      return picked;
    };
    expectSets(pick(c.entered), pick(c.updated), pick(c.exited));
  }
}

// Fault: an entity destroyed while it had a required and a rejected type could stay entered.
// Both orders of the two types are tried, since removals are published in TypeId order.
TEST_F(ObserverTest, DestroyedEntityLeavesWhateverItsTypes) {
  const ComponentData<> position(Position{});
  const ComponentData<> marker(Marker{});
  const std::vector<std::pair<ComponentData<>, ComponentData<>>> pairs = {{position, marker}, {marker, position}};
  // The second pair swaps the roles, so one round has the lower TypeId required and the other has
  // it rejected, whatever the ids are.
  for (const auto& [requiredData, rejectedData] : pairs) {
    const TypeId requiredType = requiredData.type().id;
    const TypeId rejectedType = rejectedData.type().id;
    SCOPED_TRACE(requiredType < rejectedType ? "required first" : "rejected first");
    const EntityId parent = storage().create();
    observer().connect(&storage(), parent, TypeSet{requiredType}, TypeSet{rejectedType}, ObserverScope::kChildren);
    const EntityId e = childWith(parent, {add(requiredData), add(rejectedData)});
    validateAndFlush();
    storage().destroy(e);
    flush();
    EXPECT_FALSE(observer().knownValid(e));
    EXPECT_TRUE(observer().entered().empty());
    EXPECT_FALSE(observer().updated().contains(e));
    // A fresh scan of the parent's children has to agree with the state built up from signals:
    // nothing matches.
    EXPECT_EQ(observer().validate(), 0u);
  }
}

TEST_F(ObserverTest, SelfScope) {
  const EntityId self = storage().create();
  ASSERT_TRUE(storage().assign(self, ComponentData<>(Position{})));
  const EntityId otherParent = storage().create();
  observer().connect(&storage(), self, TypeSet{typeIdOf<Position>()}, TypeSet{}, ObserverScope::kSelf);
  // Position was assigned before connecting, so no signal announces it; validate has to find the
  // entity, and returns how many match.
  EXPECT_EQ(observer().validate(), 1u);
  flush();
  expectSets({self}, {self}, {});
  // A repeated validate reports a valid member as entered again.
  EXPECT_EQ(observer().validate(), 1u);
  flush();
  expectSets({self}, {self}, {});
  // Re-parenting the observed entity itself reports it as exited.
  ASSERT_TRUE(storage().setParent(self, otherParent));
  flush();
  expectSets({}, {}, {self});
  // Two flushes without changes empty every set.
  flush();
  expectSets({}, {}, {});
}

TEST_F(ObserverTest, ConnectionEdgeCases) {
  // Without a storage there is nothing to scan, so validate counts zero.
  observer().connect(nullptr, EntityId{1}, TypeSet{}, TypeSet{}, ObserverScope::kSelf);
  EXPECT_EQ(observer().validate(), 0u);

  // The root as itself subscribes nothing, not even the flush signal.
  int notified = 0;
  struct Counter {
    int* count;
    void hit() { ++*count; }
  } counter{&notified};
  // Attached once and kept over the connect calls below: the count stays 0 for the root as itself
  // and reaches 1 when its children are watched.
  observer().onChange().connect<&Counter::hit>(counter);
  observer().connect(&storage(), EntityId{0}, TypeSet{}, TypeSet{}, ObserverScope::kSelf);
  storage().create();
  storage().flushSignals();
  EXPECT_EQ(notified, 0);

  // kChildren of the root watches the top-level entities.
  observer().connect(&storage(), EntityId{0}, TypeSet{}, TypeSet{}, ObserverScope::kChildren);
  const EntityId top = storage().create();
  storage().flushSignals();
  EXPECT_EQ(notified, 1);
  observer().flush();
  EXPECT_TRUE(observer().entered().contains(top));

  // disconnect reports the members already reported as entered as exited.
  const EntityId late = storage().create();
  observer().disconnect();
  observer().flush();
  EXPECT_TRUE(observer().exited().contains(top));
  EXPECT_FALSE(observer().exited().contains(late));
  EXPECT_FALSE(observer().entered().contains(late));
}

TEST_F(ObserverTest, StorageDestroyedFirst) {
  // A storage of the test's own, so that it can be destroyed while the observer is still
  // connected.
  auto doomed = std::make_unique<testing::MainStorage>(&m_counter);
  const EntityId e = doomed->create();
  observer().connect(doomed.get(), EntityId{0}, TypeSet{}, TypeSet{}, ObserverScope::kChildren);
  EXPECT_EQ(observer().validate(), 1u);
  EXPECT_TRUE(observer().knownValid(e));
  // The entry found by validate has not been flushed yet; it has to vanish with the storage and
  // must not appear at the next flush.
  doomed.reset();
  observer().flush();
  EXPECT_TRUE(observer().entered().empty());
  EXPECT_EQ(observer().validate(), 0u);
  observer().disconnect();  // touches no storage
}

// Changes made on workers, through staged actions committed there, are seen at the main
// thread's flush.
TEST_F(ObserverTest, WorkerChangesAreSeenAtFlush) {
  const EntityId parent = storage().create();
  // No validate is needed, as the new parent has no children yet.
  observer().connect(&storage(), parent, TypeSet{typeIdOf<Position>()}, TypeSet{}, ObserverScope::kChildren);
  int notified = 0;
  struct Counter {
    Observer* observer;
    int* count;
    // Runs on the main thread inside flushSignals, so the sets are already up to date when collect
    // reads them.
    void hit() {
      ++*count;
      observer->flush();
    }
  } counter{&observer(), &notified};
  observer().onChange().connect<&Counter::hit>(counter);

  constexpr int kWorkers = 2;
  constexpr int kPerWorker = 20;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {  // w by value: the loop moves on while the worker runs
      for (int i = 0; i < kPerWorker; ++i) {
        // Each entity is staged on its own, and creation, parent and component reach the storage
        // with one commit.
        detail::StagingStorage staging(&storage());
        const EntityId e = staging.create();
        ASSERT_TRUE(staging.setParent(e, parent));
        ASSERT_TRUE(staging.assign(e, ComponentData<>(Position{i, w})));
        ASSERT_TRUE(staging.commit(storage(), false));
      }
    });
  }
  // The main thread ticks meanwhile; whatever each tick saw, the union is complete.
  DenseSet<EntityId> seen(8);
  // A tick without changes calls no listener and may leave the previous ids in entered; inserting
  // them again does no harm because seen is a set.
  auto collect = [&] {
    storage().flushSignals();
    for (EntityId e : observer().entered()) {
      seen.insert(e);
    }
  };
  for (int tick = 0; tick < 5; ++tick) {
    collect();
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  // Commits made after the last tick are picked up only here, so this has to follow the joins. All
  // 2 * 20 = 40 entities must then have been seen.
  collect();
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWorkers * kPerWorker));
  // How many ticks met changes depends on thread timing, so only a lower bound can be checked.
  EXPECT_GE(notified, 1);
}

}  // namespace
}  // namespace fyrne
