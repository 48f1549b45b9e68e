#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Serializer.h"
#include "fyrne/Signal.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/detail/StagingStorage.h"
#include "fyrne/detail/VisitParts.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Level;
using testing::Marker;
using testing::Named;
using testing::Position;
using testing::typeIdOf;
using detail::StagingStorage;

class StagingStorageTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  // The ids a view yields, in order.
  static std::vector<EntityId> idsOf(const std::shared_ptr<detail::StorageViewAdapter<0>>& adapter) {
    std::vector<EntityId> ids;
    for (auto it = adapter->begin(); it->current() != nullptr; it->advance()) {
      ids.push_back(*it->current());
    }
    return ids;
  }

  EntityId child(EntityId parent, Position position = {}) {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, parent));
    EXPECT_TRUE(storage().assign(entity, ComponentData<>(position)));
    return entity;
  }

  // Counts every assign, update and remove published for children of the root and of `parent`.
  struct Publications {
    int count = 0;
    // What was published, in order: 'a'ssigned, 'u'pdated or 'r'emoved, on which entity, of
    // which type.
    std::vector<std::tuple<char, EntityId, TypeId>> sequence;
    void onAssign(EntityId entity, TypeId type) { publish('a', entity, type); }
    void onUpdate(EntityId entity, TypeId type, FieldId) { publish('u', entity, type); }
    void onRemove(EntityId entity, TypeId type) { publish('r', entity, type); }
    void publish(char kind, EntityId entity, TypeId type) {
      ++count;
      sequence.emplace_back(kind, entity, type);
    }
    // The sequence with each entity as its place in `entities` (-1: another), so that runs on
    // different entities compare.
    std::vector<std::tuple<char, int, TypeId>> sequenceOver(const std::vector<EntityId>& entities) const {
      std::vector<std::tuple<char, int, TypeId>> placed;
      for (const auto& [kind, entity, type] : sequence) {
        const auto at = std::find(entities.begin(), entities.end(), entity);
        placed.emplace_back(kind, at != entities.end() ? static_cast<int>(at - entities.begin()) : -1, type);
      }
      return placed;
    }
    // Released with the object, so that one listening inside a test's step leaves nothing behind.
    std::vector<ScopedConnection> connections;
  };

  // The entity's Position x; -1 without one.
  static int xOf(const Storage& storage, EntityId entity) {
    const auto position = storage.get<Position>(entity);
    return position ? position->value()->x : -1;
  }
  void listen(Publications& publications, EntityId parent) {
    storage().lock();
    for (EntityId key : {EntityId{0}, parent}) {
      publications.connections.emplace_back(storage().onAssign(key, true).connect<&Publications::onAssign>(publications));
      publications.connections.emplace_back(storage().onUpdate(key, true).connect<&Publications::onUpdate>(publications));
      publications.connections.emplace_back(storage().onRemove(key, true).connect<&Publications::onRemove>(publications));
    }
    storage().unlock();
  }
};

TEST_F(StagingStorageTest, DestroyIsStagedUntilCommit) {
  const EntityId parent = named("parent");
  const EntityId first = child(parent);
  const EntityId second = child(parent);
  StagingStorage staging(&storage());

  EXPECT_EQ(staging.destroy(parent), 3u);
  EXPECT_EQ(staging.size(), 0u);
  EXPECT_FALSE(staging.contains(first));
  EXPECT_EQ(staging.count(parent, TypeId{0}), 0u);
  EXPECT_EQ(storage().size(), 3u);
  EXPECT_TRUE(storage().contains(second));

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(storage().size(), 0u);
  EXPECT_FALSE(staging.hasChanges());
}

TEST_F(StagingStorageTest, CombinedViewsListReferenceEntitiesThenLocalOnes) {
  const EntityId parent = named("parent");
  const EntityId r1 = child(parent);
  const EntityId r2 = child(parent);
  const EntityId r3 = child(parent);
  StagingStorage staging(&storage());

  const EntityId local = staging.create();
  ASSERT_TRUE(staging.setParent(local, parent));
  ASSERT_TRUE(staging.assign(local, ComponentData<>(Position{})));
  ASSERT_TRUE(staging.patch<Position>(r1, [](Position& p) { p.x = 9; }));
  EXPECT_EQ(staging.destroy(r3), 1u);

  auto adapter = staging.view(parent, typeIdOf<Position>(), detail::ViewFlavour<0>{});
  EXPECT_EQ(idsOf(adapter), (std::vector<EntityId>{r2, local, r1}));
  EXPECT_EQ(adapter->size(), 3u);
  EXPECT_EQ(staging.count(parent, typeIdOf<Position>()), 3u);
  EXPECT_EQ(staging.size(), 4u);  // parent, r1, r2, local

  // r2 shadowed after the view was made: neither part yields it.
  ASSERT_TRUE(staging.patch<Position>(r2, [](Position& p) { p.y = 1; }));
  EXPECT_EQ(idsOf(adapter), (std::vector<EntityId>{local, r1}));

  // The reference did not see any of it.
  EXPECT_EQ(storage().count(parent, typeIdOf<Position>()), 3u);
  EXPECT_EQ(storage().get<Position>(r1).value().value()->x, 0);
}

TEST_F(StagingStorageTest, VisitsReadTheStagedView) {
  const EntityId parent = named("parent");
  const EntityId other = named("other");
  std::vector<EntityId> r;
  for (int i = 0; i < 24; ++i) {
    r.push_back(child(parent, Position{i, 0}));
    ASSERT_TRUE(storage().assign(r.back(), ComponentData<>(Marker{})));
  }
  StagingStorage staging(&storage());
  ASSERT_TRUE(staging.patch<Position>(r[1], [](Position& p) { p.x = 100; }));  // a staged value
  ASSERT_TRUE(staging.remove(r[2], typeIdOf<Marker>()));                      // a staged removal
  ASSERT_TRUE(staging.remove(r[3], typeIdOf<Position>()));                    // gone from the Position view
  EXPECT_EQ(staging.destroy(r[4]), 1u);
  ASSERT_TRUE(staging.setParent(r[5], other));
  ASSERT_TRUE(staging.setParent(r[6], other));
  ASSERT_TRUE(staging.setParent(r[6], parent));  // whole and back under the parent
  const EntityId local = staging.create();
  ASSERT_TRUE(staging.setParent(local, parent));
  ASSERT_TRUE(staging.assign(local, ComponentData<>(Position{7, 7})));
  // The main thread changes a component the overlay did not stage.
  ASSERT_TRUE(storage().patch<Position>(r[2], [](Position& p) { p.x = 200; }));

  const std::vector<TypeId> reads = {typeIdOf<Position>(), typeIdOf<Marker>()};
  for (const TypeId type : {typeIdOf<Position>(), typeIdOf<Marker>(), TypeId{0}}) {
    SCOPED_TRACE(::testing::Message() << "type " << static_cast<unsigned>(type));
    testing::expectVisitMatchesReads(staging, parent, type, reads);
  }
  DenseMap<EntityId, std::pair<int, bool>> seen;
  staging.forEachChild(parent, typeIdOf<Position>(), reads, [&](EntityId entity, const ComponentData<>* const* c) {
    seen.insert_or_assign(entity, std::pair{Any::tryGet<Position>(c[0]->data())->x, c[1] != nullptr});
  });
  EXPECT_EQ(seen.size(), 22u);
  EXPECT_EQ(seen[r[1]], (std::pair{100, true}));
  EXPECT_EQ(seen[r[2]], (std::pair{200, false}));
  EXPECT_EQ(seen[r[6]], (std::pair{6, true}));
  EXPECT_EQ(seen[local], (std::pair{7, false}));
  EXPECT_FALSE(seen.contains(r[3]) || seen.contains(r[4]) || seen.contains(r[5]));
}

// An overlay splits a long visit as its reference does, leaves out what it shadows and visits
// its own children last; once it shadows part of a child, the pass is one part on the calling
// thread.
TEST_F(StagingStorageTest, VisitsInPartsAsOnePass) {
  const EntityId parent = named("parent");
  const std::size_t count = 2 * Storage::kMinChildrenPerVisitPart + 1;
  std::vector<EntityId> r;
  for (std::size_t i = 0; i < count; ++i) {
    r.push_back(child(parent, Position{static_cast<int>(i), 0}));
  }
  StagingStorage staging(&storage());
  const EntityId local = staging.create();
  ASSERT_TRUE(staging.setParent(local, parent));
  ASSERT_TRUE(staging.assign(local, ComponentData<>(Position{-1, 0})));
  EXPECT_EQ(staging.destroy(r[count - 1]), 1u);
  ASSERT_TRUE(staging.setParent(r[1], local));
  const std::vector<TypeId> reads = {typeIdOf<Position>(), typeIdOf<Marker>()};
  // The reference's children in their parts, the overlay's child in the last one.
  const std::size_t split = detail::visitPartCount(count, Storage::kMaxVisitParts);
  EXPECT_EQ(testing::expectPartsMatchVisit(staging, parent, typeIdOf<Position>(), reads),
            std::min(split + 1, Storage::kMaxVisitParts));

  ASSERT_TRUE(staging.assign(r[count / 2], ComponentData<>(Marker{})));
  EXPECT_EQ(testing::expectPartsMatchVisit(staging, parent, typeIdOf<Position>(), reads), 1u);
}

// Fault: new entities were created in map order, so a child created before its new parent
// ended the process at the parent check.
TEST_F(StagingStorageTest, CommitCreatesParentsBeforeChildren) {
  StagingStorage staging(&storage());
  const EntityId a = staging.create();
  const EntityId b = staging.create();
  const EntityId c = staging.create();
  ASSERT_TRUE(staging.setParent(a, b));
  ASSERT_TRUE(staging.setParent(b, c));
  ASSERT_TRUE(staging.assign(a, ComponentData<>(Position{1, 2})));

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(storage().getParent(a), b);
  EXPECT_EQ(storage().getParent(b), c);
  EXPECT_EQ(storage().get<Position>(a).value().value()->y, 2);
}

// Enough replaced values for the commit to free them on a thread of its own, twice on one
// overlay: the storage holds the new values, and old ones held elsewhere keep their content.
TEST_F(StagingStorageTest, CommitsReplacingManyValuesKeepTheOldValuesHeldElsewhere) {
  constexpr int kCount = 3000;
  const EntityId root = storage().create();
  std::vector<EntityId> entities;
  for (int i = 0; i < kCount; ++i) {
    entities.push_back(child(root, Position{i, 0}));
  }
  std::vector<ComponentData<Position>> held;
  {
    StagingStorage staging(&storage());
    for (int round = 1; round <= 2; ++round) {
      for (int i = 0; i < kCount; i += 3) {
        held.push_back(*storage().get<Position>(entities[i]));
      }
      for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(staging.assignOrUpdate(entities[i], ComponentData<>(Position{i, round})));
      }
      ASSERT_TRUE(staging.commit(storage(), false));
      for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(storage().get<Position>(entities[i]).value().value()->y, round);
      }
    }
  }
  for (std::size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(held[k]->x, static_cast<int>(k % (kCount / 3)) * 3);
    EXPECT_EQ(held[k]->y, k < kCount / 3 ? 0 : 1);
    EXPECT_EQ(held[k].useCount(), 1);
  }
}

// Fault: the commit kept an entity's target record across its writes, while the target's
// subscribers, which run inside each write, may move the records by growing its tables.
TEST_F(StagingStorageTest, CommitWritesEveryComponentWhileSubscribersGrowTheTarget) {
  const EntityId root = storage().create();
  std::vector<EntityId> entities;
  for (int i = 0; i < 4; ++i) {
    entities.push_back(child(root, Position{i, 0}));
    ASSERT_TRUE(storage().assign(entities.back(), ComponentData<>(testing::Note{"old"})));
  }
  struct Grower {
    Storage* storage;
    void onUpdate(EntityId, TypeId, FieldId) {
      for (int i = 0; i < 256; ++i) {
        (void)storage->create();
      }
    }
  } grower{&storage()};
  storage().lock();
  storage().onUpdate(root, true).connect<&Grower::onUpdate>(grower);
  storage().unlock();

  StagingStorage staging(&storage());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(staging.assignOrUpdate(entities[i], ComponentData<>(Position{i, 10})));
    ASSERT_TRUE(staging.assignOrUpdate(entities[i], ComponentData<>(testing::Note{std::to_string(i)})));
  }
  ASSERT_TRUE(staging.commit(storage(), false));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(storage().get<Position>(entities[i]).value().value()->y, 10);
    EXPECT_EQ(storage().get<testing::Note>(entities[i]).value().value()->text, std::to_string(i));
  }
  EXPECT_EQ(storage().size(), 5u + 8u * 256u);
}

TEST_F(StagingStorageTest, HandlesMadeInTheOverlayFollowToTheReference) {
  detail::BasicStorageView<0, BasicEntityHandle<0>>::Iterator kept;
  BasicEntityHandle<0> handle;
  {
    StagingStorage staging(&storage());
    handle = BasicEntityHandle<0>(staging.create(), &staging);
    ASSERT_TRUE(staging.commit(storage(), false));
  }
  ASSERT_TRUE(handle.isStorageAlive());
  EXPECT_EQ(handle.storage(), &storage());
  EXPECT_TRUE(storage().contains(handle.entity()));
}

// Fault: commit wrote back every copied component and removed those the copy lacked, so
// whatever another writer did after the copy was lost.
// A loaded subtree cloned into an overlay and committed ends up as cloned straight into the
// storage: children found by their keys take the clone's components (also one the overlay staged
// a type of before, and keeps that), the others become new children with new ids.
TEST_F(StagingStorageTest, CloneIntoTheOverlayThenCommitWritesWhatACloneIntoTheStorageWrites) {
  // The same tree in the fixture's storage and in a second one whose counter keeps step with it.
  EntityIdCounter directCounter{1};
  testing::MainStorage direct(&directCounter);
  const auto build = [](Storage& s) {
    const EntityId root = s.create();
    EXPECT_TRUE(s.assign(root, ComponentData<>(Position{1, 1})));
    for (const char* name : {"staged", "fresh", "kept"}) {
      const EntityId entity = s.create();
      EXPECT_TRUE(s.setParent(entity, root));
      EXPECT_TRUE(s.assign(entity, ComponentData<>(Named{name, 1})));
      EXPECT_TRUE(s.assign(entity, ComponentData<>(Level{1})));
    }
    return root;
  };
  const EntityId root = build(storage());
  ASSERT_EQ(build(direct), root);
  const EntityId staged = *storage().find(root, typeIdOf<Named>(), Any(std::string("staged")));

  detail::ScratchStorage loaded;
  const EntityId loadedRoot = loaded.create();
  ASSERT_TRUE(loaded.assign(loadedRoot, ComponentData<>(Position{9, 9})));
  const auto add = [&loaded](EntityId parent, const ComponentData<>& component) {
    const EntityId entity = loaded.create();
    EXPECT_TRUE(loaded.setParent(entity, parent));
    EXPECT_TRUE(loaded.assign(entity, component));
    return entity;
  };
  ASSERT_TRUE(loaded.assign(add(loadedRoot, ComponentData<>(Named{"staged", 5})), ComponentData<>(Marker{})));
  add(loadedRoot, ComponentData<>(Named{"fresh", 6}));
  add(add(loadedRoot, ComponentData<>(Named{"new", 7})), ComponentData<>(Named{"leaf", 8}));
  add(loadedRoot, ComponentData<>(Position{3, 4}));

  StagingStorage staging(&storage());
  ASSERT_TRUE(staging.patch<Level>(staged, [](Level& level) { level.value = 3; }));
  ASSERT_TRUE(direct.patch<Level>(staged, [](Level& level) { level.value = 3; }));
  loaded.cloneTo(loadedRoot, staging, root, false);
  loaded.cloneTo(loadedRoot, direct, root, false);

  EXPECT_EQ(staging.count(root, TypeId{0}), 5u);
  EXPECT_EQ(staging.get<Named>(staged).value().value()->rank, 5);
  EXPECT_TRUE(staging.has(staged, typeIdOf<Marker>()));
  EXPECT_EQ(storage().count(root, TypeId{0}), 3u);
  EXPECT_FALSE(storage().has(staged, typeIdOf<Marker>()));

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(*Serializer::storageToText(storage()), *Serializer::storageToText(direct));
  EXPECT_EQ(storage().count(root, TypeId{0}), 5u);
  EXPECT_EQ(storage().get<Level>(staged).value().value()->value, 3);
}

// Children the overlay holds of its own below the clone's parent (made there, or left by an
// earlier clone) are found by their keys like the reference's: a clone into the overlay and a
// commit write what the same clones straight into the storage write, with no child doubled.
TEST_F(StagingStorageTest, CloneFindsTheOverlaysOwnChildrenByTheirKeys) {
  struct Case {
    const char* name;
    // Applied to the overlay and to the storage cloned into directly, before the clones.
    std::function<void(Storage&, EntityId)> before;
    int clones;
  };
  const std::vector<Case> cases = {
      {"one clone", [](Storage&, EntityId) {}, 1},
      {"a second clone finds what the first made", [](Storage&, EntityId) {}, 2},
      {"a child made in the overlay takes the clone's components",
       [](Storage& s, EntityId root) {
         const EntityId made = s.create();
         EXPECT_TRUE(s.setParent(made, root));
         EXPECT_TRUE(s.assign(made, ComponentData<>(Named{"made", 1})));
       },
       1},
      {"a child renamed in the overlay is found by its new name",
       [](Storage& s, EntityId root) {
         const EntityId kept = *s.find(root, typeIdOf<Named>(), Any(std::string("kept")));
         EXPECT_TRUE(s.assignOrUpdate(kept, ComponentData<>(Named{"made", 2})));
       },
       1},
  };
  detail::ScratchStorage loaded;
  const EntityId loadedRoot = loaded.create();
  const auto add = [&loaded](EntityId parent, const ComponentData<>& component) {
    const EntityId entity = loaded.create();
    EXPECT_TRUE(loaded.setParent(entity, parent));
    EXPECT_TRUE(loaded.assign(entity, component));
    return entity;
  };
  const EntityId fresh = add(loadedRoot, ComponentData<>(Named{"fresh", 5}));
  add(fresh, ComponentData<>(Named{"leaf", 6}));
  add(fresh, ComponentData<>(Named{"other leaf", 7}));
  add(loadedRoot, ComponentData<>(Named{"made", 8}));
  add(loadedRoot, ComponentData<>(Named{"kept", 9}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityIdCounter directCounter{storage().getIdCounter()->load()};
    testing::MainStorage direct(&directCounter);
    // The same root with one keyed child in both.
    const EntityId root = storage().create();
    ASSERT_EQ(direct.create(), root);
    for (Storage* s : {static_cast<Storage*>(&storage()), static_cast<Storage*>(&direct)}) {
      const EntityId kept = s->create();
      ASSERT_TRUE(s->setParent(kept, root));
      ASSERT_TRUE(s->assign(kept, ComponentData<>(Named{"kept", 1})));
    }
    StagingStorage staging(&storage());
    c.before(staging, root);
    c.before(direct, root);
    for (int clone = 0; clone < c.clones; ++clone) {
      loaded.cloneTo(loadedRoot, staging, root, false);
      loaded.cloneTo(loadedRoot, direct, root, false);
    }
    ASSERT_TRUE(staging.commit(storage(), false));
    EXPECT_EQ(*Serializer::storageToText(storage()), *Serializer::storageToText(direct));
    EXPECT_EQ(storage().count(root, TypeId{0}), 3u);
    const Result<EntityId> freshHere = storage().find(root, typeIdOf<Named>(), Any(std::string("fresh")));
    ASSERT_TRUE(freshHere);
    EXPECT_EQ(storage().count(*freshHere, TypeId{0}), 2u);
    storage().destroy(root);
  }
}

TEST_F(StagingStorageTest, CommitWritesOnlyWhatTheOverlayChanged) {
  struct Case {
    const char* name;
    std::function<void(StagingStorage&, EntityId)> staged;
    std::function<void(Storage&, EntityId)> meanwhile;
    std::function<void(Storage&, EntityId)> check;
  };
  const FieldInfo& rank = typeInfo<Named>().getField("rank");
  const std::vector<Case> cases = {
      {"a component added meanwhile stays",
       [](StagingStorage& s, EntityId e) { ASSERT_TRUE(s.patch<Position>(e, [](Position& p) { p.x = 5; })); },
       [](Storage& m, EntityId e) { ASSERT_TRUE(m.assign(e, ComponentData<>(Marker{}))); },
       [](Storage& m, EntityId e) {
         EXPECT_TRUE(m.has(e, typeIdOf<Marker>()));
         EXPECT_EQ(m.get<Position>(e).value().value()->x, 5);
       }},
      {"a component changed meanwhile keeps its change",
       [](StagingStorage& s, EntityId e) { ASSERT_TRUE(s.remove(e, typeIdOf<Position>())); },
       [&](Storage& m, EntityId e) { ASSERT_TRUE(m.setField(e, rank, Any(7))); },
       [](Storage& m, EntityId e) {
         EXPECT_FALSE(m.has(e, typeIdOf<Position>()));
         EXPECT_EQ(m.get<Named>(e).value().value()->rank, 7);
       }},
      {"a component removed meanwhile is not brought back",
       [&](StagingStorage& s, EntityId e) { ASSERT_TRUE(s.setField(e, rank, Any(3))); },
       [](Storage& m, EntityId e) { ASSERT_TRUE(m.remove(e, typeIdOf<Position>())); },
       [](Storage& m, EntityId e) {
         EXPECT_FALSE(m.has(e, typeIdOf<Position>()));
         EXPECT_EQ(m.get<Named>(e).value().value()->rank, 3);
       }},
      {"an entity destroyed meanwhile is not brought back",
       [&](StagingStorage& s, EntityId e) { ASSERT_TRUE(s.setField(e, rank, Any(3))); },
       [](Storage& m, EntityId e) { m.destroy(e); },
       [](Storage& m, EntityId e) { EXPECT_FALSE(m.contains(e)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityId entity = named(c.name);
    ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{1, 1})));
    StagingStorage staging(&storage());
    c.staged(staging, entity);
    c.meanwhile(storage(), entity);
    ASSERT_TRUE(staging.commit(storage(), false));
    c.check(storage(), entity);
  }
}

TEST_F(StagingStorageTest, ConcurrentActionsChangingDifferentComponentsBothKeepTheirChange) {
  const EntityId entity = named("shared");
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{1, 1})));
  const FieldInfo& rank = typeInfo<Named>().getField("rank");
  // Both overlays copy the entity before either commits: the order that lost a change.
  std::latch bothStaged(2);
  auto run = [&](const std::function<void(StagingStorage&)>& change) {
    StagingStorage staging(&storage());
    change(staging);
    bothStaged.arrive_and_wait();
    EXPECT_TRUE(staging.commit(storage(), false));
  };
  std::thread first(run, [&](StagingStorage& s) { s.patch<Position>(entity, [](Position& p) { p.x = 5; }); });
  std::thread second(run, [&](StagingStorage& s) { EXPECT_TRUE(s.setField(entity, rank, Any(7))); });
  first.join();
  second.join();

  EXPECT_EQ(storage().get<Position>(entity).value().value()->x, 5);
  EXPECT_EQ(storage().get<Named>(entity).value().value()->rank, 7);
}

// Fault: a key collision met during commit ended the process.
TEST_F(StagingStorageTest, KeyCollisionAtCommitFailsAndLeavesTheTargetUnchanged) {
  const EntityId parent = named("parent");
  const EntityId other = named("other", parent);
  Publications publications;
  listen(publications, parent);

  struct Case {
    const char* name;
    std::function<void(StagingStorage&)> staged;
  };
  const FieldInfo& nameField = typeInfo<Named>().getField("name");
  const std::vector<Case> cases = {
      {"new child", [&](StagingStorage& s) {
         const EntityId e = s.create();
         ASSERT_TRUE(s.setParent(e, parent));
         ASSERT_TRUE(s.assign(e, ComponentData<>(Named{"late", 0})));
       }},
      {"renamed child", [&](StagingStorage& s) { ASSERT_TRUE(s.setField(other, nameField, Any(std::string("late")))); }},
      {"moved child", [&](StagingStorage& s) {
         const EntityId e = s.create();
         ASSERT_TRUE(s.assign(e, ComponentData<>(Named{"late", 0})));
         ASSERT_TRUE(s.setParent(e, parent));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StagingStorage staging(&storage());
    c.staged(staging);
    // Another writer takes the key after the overlay looked.
    const EntityId rival = named("late", parent);
    const unsigned long long sizeBefore = storage().size();
    publications.count = 0;

    Result<Nothing> committed = staging.commit(storage(), false);
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().message(), "Index key collision");
    EXPECT_EQ(storage().size(), sizeBefore);
    EXPECT_EQ(publications.count, 0);
    EXPECT_EQ(storage().get<Named>(other).value().value()->name, "other");
    EXPECT_TRUE(staging.hasChanges());
    storage().destroy(rival);
  }
}

TEST_F(StagingStorageTest, CommitFreesKeysOfDestroyedEntitiesBeforeWriting) {
  const EntityId parent = named("parent");
  const EntityId old = named("item", parent);
  StagingStorage staging(&storage());
  EXPECT_EQ(staging.destroy(old), 1u);
  const EntityId renewed = staging.create();
  ASSERT_TRUE(staging.setParent(renewed, parent));
  ASSERT_TRUE(staging.assign(renewed, ComponentData<>(Named{"item", 1})));

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_FALSE(storage().contains(old));
  EXPECT_EQ(storage().find(parent, typeIdOf<Named>(), Any(std::string("item"))).value(), renewed);
}

TEST_F(StagingStorageTest, CommitUnderAVanishedParentFails) {
  const EntityId parent = named("parent");
  StagingStorage staging(&storage());
  const EntityId e = staging.create();
  ASSERT_TRUE(staging.setParent(e, parent));
  storage().destroy(parent);

  Result<Nothing> committed = staging.commit(storage(), false);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message(), "Entity or parent not found");
  EXPECT_FALSE(storage().contains(e));
}

TEST_F(StagingStorageTest, StagedReadsAndChecks) {
  const EntityId parent = named("parent");
  const EntityId sibling = named("taken", parent);
  const EntityId entity = child(parent, Position{3, 4});
  Publications publications;
  listen(publications, parent);
  StagingStorage staging(&storage());

  // The key is held by a reference sibling the local storage has never seen.
  auto collision = staging.assign(entity, ComponentData<>(Named{"taken", 0}));
  ASSERT_FALSE(collision);
  EXPECT_EQ(collision.error().message(), "Index key collision");
  EXPECT_FALSE(staging.isShadowed(entity));

  // getOrAssign of a present component reads the reference without shadowing.
  ASSERT_TRUE(staging.getOrAssign(entity, typeIdOf<Position>()));
  EXPECT_FALSE(staging.isShadowed(entity));

  // A failing setParent shadows, and the commit of unchanged data publishes nothing.
  EXPECT_FALSE(staging.setParent(entity, entity));
  EXPECT_TRUE(staging.isShadowed(entity));
  EXPECT_EQ(staging.get<Position>(entity).value().value()->y, 4);
  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(publications.count, 0);

  // Changing a reference child's component counts it once; clear shows the reference again.
  ASSERT_TRUE(staging.patch<Position>(entity, [](Position& p) { p.x = 0; }));
  EXPECT_EQ(staging.count(parent, typeIdOf<Position>()), 1u);
  EXPECT_EQ(staging.destroy(sibling), 1u);
  staging.clear();
  EXPECT_TRUE(staging.contains(sibling));
  EXPECT_EQ(staging.get<Position>(entity).value().value()->x, 3);
  EXPECT_FALSE(staging.hasChanges());
}

// A write to one component stages that component alone; every read of the entity still sees
// the whole of it, and a later move takes all its components along.
TEST_F(StagingStorageTest, OneComponentWriteKeepsTheWholeEntityInTheStagedView) {
  const EntityId parent = named("parent");
  const EntityId entity = named("item", parent);
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{1, 2})));
  StagingStorage staging(&storage());

  ASSERT_TRUE(staging.patch<Position>(entity, [](Position& p) { p.x = 5; }));
  EXPECT_EQ(staging.get<Named>(entity).value().value()->name, "item");
  EXPECT_EQ(staging.get<Position>(entity).value().value()->x, 5);
  EXPECT_EQ(staging.getTypes(entity), storage().getTypes(entity));
  EXPECT_TRUE(staging.hasAll(entity, TypeSet{typeIdOf<Named>(), typeIdOf<Position>()}));
  EXPECT_TRUE(staging.hasOnly(entity, TypeSet(storage().getTypes(entity))));
  for (TypeId type : {TypeId{0}, typeIdOf<Named>(), typeIdOf<Position>()}) {
    SCOPED_TRACE(static_cast<unsigned>(type));
    EXPECT_EQ(idsOf(staging.view(parent, type, detail::ViewFlavour<0>{})), std::vector<EntityId>{entity});
    EXPECT_EQ(staging.count(parent, type), 1u);
  }
  EXPECT_EQ(staging.find(parent, typeIdOf<Named>(), Any(std::string("item"))).value(), entity);
  EXPECT_EQ(staging.size(), 2u);

  ASSERT_TRUE(staging.setParent(entity, EntityId{0}));
  EXPECT_EQ(staging.get<Named>(entity).value().value()->name, "item");
  EXPECT_EQ(staging.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("item"))).value(), entity);
  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(storage().getParent(entity), EntityId{0});
  EXPECT_EQ(storage().find(EntityId{0}, typeIdOf<Named>(), Any(std::string("item"))).value(), entity);
  EXPECT_EQ(storage().get<Position>(entity).value().value()->x, 5);
}

// An entity with one staged component that goes with its destroyed ancestor shows none of
// the reference's components afterwards.
TEST_F(StagingStorageTest, DestroyingTheAncestorOfAPartlyStagedEntityHidesAllItsComponents) {
  const EntityId parent = named("parent");
  const EntityId entity = named("item", parent);
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{1, 2})));
  StagingStorage staging(&storage());
  ASSERT_TRUE(staging.patch<Position>(entity, [](Position& p) { p.x = 5; }));

  EXPECT_EQ(staging.destroy(parent), 2u);
  EXPECT_FALSE(staging.contains(entity));
  EXPECT_FALSE(staging.has(entity, typeIdOf<Named>()));
  EXPECT_FALSE(staging.get<Named>(entity));
  EXPECT_TRUE(staging.getTypes(entity).empty());
  EXPECT_EQ(staging.size(), 0u);

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_FALSE(storage().contains(entity));
  EXPECT_EQ(storage().size(), 0u);
}

TEST_F(StagingStorageTest, RemoveFromChildrenRemovesOnlyFromChildrenWithTheRequiredType) {
  const EntityId parent = named("parent");
  const EntityId marked = child(parent);
  const EntityId plain = child(parent);
  ASSERT_TRUE(storage().assign(marked, ComponentData<>(Marker{})));
  StagingStorage staging(&storage());

  EXPECT_EQ(staging.removeFromChildren(parent, typeIdOf<Marker>(), typeIdOf<Position>()), 1u);
  EXPECT_FALSE(staging.has(marked, typeIdOf<Position>()));
  EXPECT_TRUE(staging.has(plain, typeIdOf<Position>()));
  EXPECT_EQ(staging.removeFromChildren(parent, typeIdOf<Marker>()), 1u);
  EXPECT_EQ(staging.count(parent, typeIdOf<Marker>()), 0u);
  EXPECT_EQ(idsOf(staging.view(parent, typeIdOf<Position>(), detail::ViewFlavour<0>{})),
            std::vector<EntityId>{plain});

  ASSERT_TRUE(staging.commit(storage(), false));
  EXPECT_EQ(storage().getTypes(marked), std::vector<TypeId>{});
  EXPECT_TRUE(storage().has(plain, typeIdOf<Position>()));
}

TEST_F(StagingStorageTest, AssignOrRemoveEachStagesAndCommitsWhatOneCallPerEntityWould) {
  // Each list of changes runs once in one step and once as single calls, on entities alike.
  // Between staging and commit the target destroys two of them and marks a third itself.
  struct Outcome {
    std::vector<bool> stagedMarkers;
    std::vector<bool> committedMarkers;
    std::vector<int> committedX;
    // The publications, with each entity as its place in the list of entities (-1: another).
    std::vector<std::tuple<char, int, TypeId>> publications;
  };
  const ComponentData<> marker{Marker{}};
  const auto run = [&](bool inOneStep) {
    const EntityId parent = named(inOneStep ? "one step" : "single calls");
    const EntityId gains = child(parent);
    const EntityId loses = child(parent);
    const EntityId losesAfterPatch = child(parent);
    const EntityId hasNoneToLose = child(parent);
    const EntityId gainsDestroyedMeanwhile = child(parent);
    const EntityId losesDestroyedMeanwhile = child(parent);
    const EntityId gainsMarkedMeanwhile = child(parent);
    for (EntityId marked : {loses, losesAfterPatch, losesDestroyedMeanwhile}) {
      EXPECT_TRUE(storage().assign(marked, marker));
    }
    Publications publications;
    listen(publications, parent);
    StagingStorage staging(&storage());
    EXPECT_TRUE(staging.patch<Position>(losesAfterPatch, [](Position& p) { p.x = 9; }));
    const EntityId created = staging.create();
    EXPECT_TRUE(staging.setParent(created, parent));
    const std::vector<EntityId> entities = {gains,
                                            loses,
                                            losesAfterPatch,
                                            hasNoneToLose,
                                            created,
                                            gainsDestroyedMeanwhile,
                                            losesDestroyedMeanwhile,
                                            gainsMarkedMeanwhile};
    const std::vector<std::pair<EntityId, bool>> changes = {
        {gains, true},           {loses, false},   {losesAfterPatch, false},
        {hasNoneToLose, false},  {created, true},  {EntityId{999999}, true},
        {EntityId{999998}, false}, {gainsDestroyedMeanwhile, true}, {losesDestroyedMeanwhile, false},
        {gainsMarkedMeanwhile, true}};
    if (inOneStep) {
      staging.assignOrRemoveEach(marker, changes);
    } else {
      for (const auto& [entity, gain] : changes) {
        if (gain) {
          (void)staging.assignOrUpdate(entity, marker);
        } else {
          (void)staging.remove(entity, typeIdOf<Marker>());
        }
      }
    }
    Outcome outcome;
    for (EntityId entity : entities) {
      outcome.stagedMarkers.push_back(staging.has(entity, typeIdOf<Marker>()));
    }
    EXPECT_EQ(storage().destroy(gainsDestroyedMeanwhile), 1u);
    EXPECT_EQ(storage().destroy(losesDestroyedMeanwhile), 1u);
    EXPECT_TRUE(storage().assign(gainsMarkedMeanwhile, ComponentData<>(Marker{})));
    EXPECT_TRUE(staging.commit(storage(), false));
    for (EntityId entity : entities) {
      outcome.committedMarkers.push_back(storage().has(entity, typeIdOf<Marker>()));
      outcome.committedX.push_back(xOf(storage(), entity));
    }
    EXPECT_FALSE(storage().contains(EntityId{999999}));
    outcome.publications = publications.sequenceOver(entities);
    return outcome;
  };
  const Outcome oneStep = run(true);
  const Outcome singleCalls = run(false);
  EXPECT_EQ(oneStep.stagedMarkers, (std::vector<bool>{true, false, false, false, true, true, false, true}));
  EXPECT_EQ(oneStep.stagedMarkers, singleCalls.stagedMarkers);
  EXPECT_EQ(oneStep.committedMarkers, (std::vector<bool>{true, false, false, false, true, false, false, true}));
  EXPECT_EQ(oneStep.committedMarkers, singleCalls.committedMarkers);
  EXPECT_EQ(oneStep.committedX, (std::vector<int>{0, 0, 9, 0, -1, -1, -1, 0}));
  EXPECT_EQ(oneStep.committedX, singleCalls.committedX);
  EXPECT_FALSE(oneStep.publications.empty());
  EXPECT_EQ(oneStep.publications, singleCalls.publications);
}

TEST_F(StagingStorageTest, AssignEachStagesAndCommitsWhatOneCallPerEntityWould) {
  // Each list of positions runs once in one step and once as single calls, on entities alike:
  // a reference entity, one patched before, one created here, one the target destroys and one
  // it changes itself between staging and commit, and ids that do not exist.
  struct Outcome {
    std::vector<int> stagedX;
    std::vector<int> committedX;
    // The publications, with each entity as its place in the list of entities (-1: another).
    std::vector<std::tuple<char, int, TypeId>> publications;
  };
  const auto run = [&](bool inOneStep) {
    const EntityId parent = named(inOneStep ? "one step" : "single calls");
    const EntityId plain = child(parent);
    const EntityId patched = child(parent);
    const EntityId destroyedMeanwhile = child(parent);
    const EntityId changedMeanwhile = child(parent);
    Publications publications;
    listen(publications, parent);
    StagingStorage staging(&storage());
    EXPECT_TRUE(staging.patch<Position>(patched, [](Position& p) { p.y = 5; }));
    const EntityId created = staging.create();
    EXPECT_TRUE(staging.setParent(created, parent));
    const std::vector<EntityId> entities = {plain, patched, created, destroyedMeanwhile, changedMeanwhile};
    std::vector<std::pair<EntityId, ComponentData<>>> writes;
    for (EntityId entity : {plain, EntityId{999999}, patched, created, destroyedMeanwhile, changedMeanwhile}) {
      writes.emplace_back(entity, ComponentData<>(Position{static_cast<int>(writes.size()) + 10, 0}));
    }
    if (inOneStep) {
      staging.assignEach(writes);
    } else {
      for (const auto& [entity, component] : writes) {
        (void)staging.assignOrUpdate(entity, component);
      }
    }
    Outcome outcome;
    for (EntityId entity : entities) {
      outcome.stagedX.push_back(xOf(staging, entity));
    }
    EXPECT_EQ(storage().destroy(destroyedMeanwhile), 1u);
    EXPECT_TRUE(storage().assignOrUpdate(changedMeanwhile, Position{7, 7}));
    EXPECT_TRUE(staging.commit(storage(), false));
    for (EntityId entity : entities) {
      outcome.committedX.push_back(xOf(storage(), entity));
    }
    EXPECT_FALSE(storage().contains(EntityId{999999}));
    outcome.publications = publications.sequenceOver(entities);
    return outcome;
  };
  const Outcome oneStep = run(true);
  const Outcome singleCalls = run(false);
  EXPECT_EQ(oneStep.stagedX, (std::vector<int>{10, 12, 13, 14, 15}));
  EXPECT_EQ(oneStep.stagedX, singleCalls.stagedX);
  EXPECT_EQ(oneStep.committedX, (std::vector<int>{10, 12, 13, -1, 15}));
  EXPECT_EQ(oneStep.committedX, singleCalls.committedX);
  EXPECT_FALSE(oneStep.publications.empty());
  EXPECT_EQ(oneStep.publications, singleCalls.publications);
}

}  // namespace
}  // namespace fyrne
