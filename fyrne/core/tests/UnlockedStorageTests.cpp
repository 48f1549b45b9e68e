/*
 * Exercises the storage operations that rebuild or copy entities under given ids: restoring,
 * creating with an id, inserting components, copying and cloning. A typical test builds a
 * ScratchStorage by hand, calls one operation and reads the result back through parents, type
 * lists, key lookups and use counts. One test instead runs the same steps on two storages and
 * compares a text dump of each, so that differences in child order or index keys show too. Named
 * is the keyed component: its name is what find looks up beneath a parent. The death tests at the
 * end run their statements in a child process, because a failed assertion ends it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using detail::ScratchStorage;
using testing::Level;
using testing::MainStorage;
using testing::Marker;
using testing::Named;
using testing::Position;
using testing::reportAssertionsToStderr;
using testing::Unregistered;
using testing::typeIdOf;

class UnlockedStorageTest : public testing::StorageTypesTest {
protected:
  // Walks the whole storage and sorts the ids, so that a test can compare them with ids listed in
  // creation order, whatever order the view yields.
  static std::vector<EntityId> sortedIds(const Storage& storage) {
    std::vector<EntityId> ids;
    auto view = storage.view(detail::ViewFlavour<1>{});
    for (auto it = view->begin(); it->current() != nullptr; it->advance()) {
      ids.push_back(*it->current());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Dereferences both the component and the typed value unchecked, so the entity must exist and
  // hold a Named.
  static std::string nameOf(const Storage& storage, EntityId entity) {
    return storage.get(entity, typeIdOf<Named>())->data()->tryGet<Named>()->name;
  }
};

TEST_F(UnlockedStorageTest, AScratchStorageCountsFromOne) {
  ScratchStorage scratch;
  EXPECT_EQ(scratch.create(), EntityId{1});
  EXPECT_EQ(scratch.create(), EntityId{2});
  EXPECT_EQ(scratch.create(), EntityId{3});
  // Clearing leaves the id counter alone: after 1, 2 and 3 the next id is 4, so an id handed out
  // earlier does not come back.
  scratch.clear();
  EXPECT_EQ(scratch.create(), EntityId{4});
}

TEST_F(UnlockedStorageTest, RestoringEntitiesAndComponents) {
  ScratchStorage scratch;
  EXPECT_TRUE(scratch.restoreEntity(EntityId{8}, EntityId{3}));  // the parent comes later
  EXPECT_TRUE(scratch.restoreEntity(EntityId{3}, EntityId{0}));
  EXPECT_EQ(scratch.getParent(EntityId{8}), EntityId{3});
  // TypeId 0 stands for the child relation instead of a component, so this counts the children of
  // 3. The link made while 3 was still missing holds once 3 is restored.
  EXPECT_EQ(scratch.count(EntityId{3}, TypeId{0}), 1u);
  EXPECT_TRUE(scratch.hasAncestor(EntityId{8}, EntityId{3}));
  EXPECT_TRUE(scratch.restoreComponent(EntityId{8}, ComponentData<>(Position{1, 2})));
  // The refused value leaves no trace: the type list below still holds Position alone.
  EXPECT_FALSE(scratch.restoreComponent(EntityId{8}, ComponentData<>(Unregistered{})));
  EXPECT_EQ(scratch.getTypes(EntityId{8}), std::vector<TypeId>{typeIdOf<Position>()});
  // Restoring moves the counter past the highest id, not past the latest: 8 came before 3, and the
  // next id is 9.
  EXPECT_EQ(scratch.create(), EntityId{9});

  // An index key is refused when a sibling holds it; its holder and an entity under another
  // parent may take it.
  EXPECT_TRUE(scratch.restoreEntity(EntityId{20}, EntityId{3}));
  EXPECT_TRUE(scratch.restoreComponent(EntityId{8}, ComponentData<>(Named{"a", 1})));
  // 8 and 20 are both children of 3. The ranks differ (1 and 2), so it is the name alone that
  // collides, and 20 ends up without a Named.
  EXPECT_FALSE(scratch.restoreComponent(EntityId{20}, ComponentData<>(Named{"a", 2})));
  EXPECT_FALSE(scratch.has(EntityId{20}, typeIdOf<Named>()));
  EXPECT_TRUE(scratch.restoreComponent(EntityId{8}, ComponentData<>(Named{"a", 3})));
  EXPECT_TRUE(scratch.restoreComponent(EntityId{9}, ComponentData<>(Named{"a", 4})));  // under another parent
}

// createChildWith builds what createChild followed by restoreComponent builds, component by
// component: the same ids, parents, components, child order and index keys, and it refuses
// where they refuse. The steps switch parents and destroy an entity with children between
// siblings, which moves entries of the storage's tables that it finds by position.
TEST_F(UnlockedStorageTest, CreatingAChildWithComponentsMatchesRestoringThem) {
  using Values = std::vector<ComponentData<>>;
  auto named = [](const char* name, int rank) { return ComponentData<>(Named{name, rank}); };
  auto position = [](int x) { return ComponentData<>(Position{x, 0}); };
  // The steps run in order on the same two storages, so each one depends on what earlier ones
  // left. The second step's "b" under parent 0, for instance, is what makes the seventh step's "b"
  // collide. Inserting or reordering steps can change which case a later one covers.
  struct Step {
    const char* name;
    std::size_t parent;  // 0 or 1: one of two parents made first
    Values values;
    // Once a step sets this, later steps must use parent 0, because parents[1] no longer exists.
    bool destroySecondParent = false;  // first, with its subtree
  };
  const Step steps[] = {
      {"keyed and plain", 0, {named("a", 1), position(1)}},
      {"plain first", 0, {position(2), named("b", 2)}},
      {"another parent, a key taken under the first", 1, {named("a", 3)}},
      {"no components", 0, {}},
      {"a type twice: the second replaces the first", 0, {position(3), position(4), named("c", 4)}},
      {"after a parent with children went", 0, {named("d", 5), position(5)}, true},
      {"a key a sibling holds", 0, {position(6), named("b", 6)}},
      {"after a refusal", 0, {named("e", 7)}},
  };
  // Every entity with its parent and components, then the children and the keyed children of
  // each parent in the storage's order.
  auto describe = [](const ScratchStorage& storage, const std::vector<EntityId>& parents) {
    std::string text;
    // The set-up takes ids 1 to 3 and the eight steps take 4 to 11, so a scan up to 20 reaches
    // every entity. Raise the bound if many steps are added, or entities beyond it drop out of the
    // comparison unnoticed.
    for (std::uint32_t id = 1; id <= 20; ++id) {
      const EntityId entity{id};
      if (!storage.contains(entity)) {
        continue;
      }
      text += std::to_string(id) + "<" + std::to_string(static_cast<std::uint32_t>(storage.getParent(entity)));
      if (auto got = storage.get(entity, typeIdOf<Named>())) {
        const Named& value = *got->data()->tryGet<Named>();
        text += " named " + value.name + std::to_string(value.rank);
      }
      if (auto got = storage.get(entity, typeIdOf<Position>())) {
        text += " at " + std::to_string(got->data()->tryGet<Position>()->x);
      }
      text += "; ";
    }
    for (EntityId parent : parents) {
      for (TypeId type : {TypeId{0}, typeIdOf<Named>()}) {
        text += "|";
        // These ids are left unsorted, unlike in sortedIds, since the order of the children is
        // part of what must match.
        const auto view = storage.view(parent, type, detail::ViewFlavour<0>{});
        for (auto it = view->begin(); it->current() != nullptr; it->advance()) {
          text += std::to_string(static_cast<std::uint32_t>(*it->current())) + " ";
        }
      }
    }
    return text;
  };

  ScratchStorage restored;
  ScratchStorage created;
  std::vector<EntityId> parents;
  for (ScratchStorage* storage : {&restored, &created}) {
    // Fresh storages both count from 1, so the parents are 1 and 2 in each, and the list left by
    // the last pass serves both.
    parents = {storage->createChild(EntityId{0}), storage->createChild(EntityId{0})};
    storage->createChild(parents[1]);
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.destroySecondParent) {
      // By now parent 2 has children 3 and 6, where 6 was made between parent 1's children 4, 5
      // and 7, 8. The removal therefore takes entries from among those of surviving entities.
      EXPECT_EQ(restored.destroy(parents[1]), created.destroy(parents[1]));
    }
    const EntityId parent = parents[step.parent];
    const EntityId child = restored.createChild(parent);
    bool accepted = true;
    for (const ComponentData<>& value : step.values) {
      // Stops at the first refusal: later values are not restored, which is the behaviour
      // createChildWith is held to.
      accepted = accepted && restored.restoreComponent(child, value);
    }
    Values values = step.values;
    // A refusal makes createChildWith return entity 0, yet the child remains with what was
    // accepted before it. In the seventh step both storages keep child 10 with its Position but no
    // Named, and the dumps have to agree on that.
    EXPECT_EQ(created.createChildWith(parent, values), accepted ? child : EntityId{0});
    EXPECT_EQ(describe(created, parents), describe(restored, parents));
  }
  // The id counters must agree as well, the refused step included: 11 ids are used, so both sides
  // give 12.
  EXPECT_EQ(created.createChild(EntityId{0}), restored.createChild(EntityId{0}));
}

TEST_F(UnlockedStorageTest, CreateWithIdRaisesTheCounterButNeverLowersIt) {
  ScratchStorage scratch;
  scratch.createWithId(EntityId{7}, EntityId{0}, false);
  EXPECT_EQ(scratch.create(), EntityId{8});
  // Puts the counter ahead of the id created next: making 3 leaves it at 10, whereas making 7 in
  // the fresh storage moved it on so that 8 followed.
  scratch.getIdCounter()->store(10);
  scratch.createWithId(EntityId{3}, EntityId{0}, false);
  EXPECT_EQ(scratch.getIdCounter()->load(), 10u);

  // An existing entity under its parent stays; under another parent it moves with its keys.
  const EntityId parent = scratch.create();
  ASSERT_TRUE(scratch.assign(EntityId{3}, ComponentData<>(Named{"three", 0})));
  scratch.createWithId(EntityId{3}, EntityId{0}, false);
  EXPECT_EQ(scratch.getParent(EntityId{3}), EntityId{0});
  scratch.createWithId(EntityId{3}, parent, false);
  EXPECT_EQ(scratch.getParent(EntityId{3}), parent);
  // A key is looked up beneath one parent, so both ends of the move are checked: the new parent
  // has "three" and the root has lost it.
  EXPECT_EQ(*scratch.find(parent, typeIdOf<Named>(), Any(std::string("three"))), EntityId{3});
  EXPECT_FALSE(scratch.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("three"))));
}

TEST_F(UnlockedStorageTest, InsertComponentAddsOrReplacesWithoutChecks) {
  ScratchStorage scratch;
  const EntityId entity = scratch.create();
  ComponentData<> first(Named{"first", 0});
  scratch.insertComponent(entity, first, false);
  // The storage shares the value with the local handle instead of duplicating it, which makes two
  // holders.
  EXPECT_EQ(scratch.useCount(entity, typeIdOf<Named>()), 2u);
  scratch.insertComponent(entity, first, false);  // the very value it holds: nothing happens
  EXPECT_EQ(scratch.useCount(entity, typeIdOf<Named>()), 2u);

  // Replacing the value must also replace its index entry, so "second" is found and "first" is
  // not. The storage lets go of the old value, and the use count of the local handle falls from 2
  // to 1.
  scratch.putComponent(entity, ComponentData<>(Named{"second", 0}), false);
  EXPECT_EQ(nameOf(scratch, entity), "second");
  EXPECT_EQ(*scratch.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("second"))), entity);
  EXPECT_FALSE(scratch.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("first"))));
  EXPECT_EQ(first.useCount(), 1);
}

TEST_F(UnlockedStorageTest, CopyToKeepsIdsParentsAndSharedValues) {
  ScratchStorage source;
  const EntityId root = source.create();
  const EntityId child = source.create();
  const EntityId grandchild = source.create();
  ASSERT_TRUE(source.setParent(child, root));
  ASSERT_TRUE(source.setParent(grandchild, child));
  ASSERT_TRUE(source.assign(root, ComponentData<>(Named{"root", 0})));
  ASSERT_TRUE(source.assign(grandchild, ComponentData<>(Position{5, 6})));
  ASSERT_TRUE(source.assign(grandchild, ComponentData<>(Marker{})));
  const EntityId lone = source.create();

  // Declared before the target, which keeps its address, so that it outlives it. It starts at 1
  // although ids up to 4 are copied in; the create further down shows that copying moves it past
  // them.
  EntityIdCounter counter{1};
  MainStorage target(&counter);
  // Entity 0 as the source means everything at the root, so the lone entity is copied beside the
  // tree.
  source.copyTo(EntityId{0}, target, true);
  EXPECT_EQ(sortedIds(target), (std::vector<EntityId>{root, child, grandchild, lone}));
  EXPECT_EQ(target.getParent(grandchild), child);
  EXPECT_EQ(target.getParent(child), root);
  EXPECT_EQ(target.getTypes(grandchild), source.getTypes(grandchild));
  EXPECT_EQ(nameOf(target, root), "root");
  EXPECT_EQ(target.useCount(grandchild, typeIdOf<Position>()), 2u);
  EXPECT_EQ(source.useCount(grandchild, typeIdOf<Position>()), 2u);
  EXPECT_GT(target.create(), lone);

  // A write on either side leaves the other's value alone.
  ASSERT_TRUE(target.setField(grandchild, typeInfo<Position>().getField("x"), Any(50)));
  EXPECT_EQ(source.get(grandchild, typeIdOf<Position>())->data()->tryGet<Position>()->x, 5);

  // A missing entity copies nothing; a child keeps its parent id even when the target lacks it.
  ScratchStorage partial;
  source.copyTo(EntityId{999}, partial, false);
  EXPECT_TRUE(partial.empty());
  source.copyTo(grandchild, partial, false);
  EXPECT_EQ(sortedIds(partial), std::vector<EntityId>{grandchild});
  EXPECT_EQ(partial.getParent(grandchild), child);
  // The parent itself is absent, as the id list shows, but the relation is recorded under its id
  // and counts one child.
  EXPECT_EQ(partial.count(child, TypeId{0}), 1u);
}

TEST_F(UnlockedStorageTest, CloneToMatchesByKeyOrCreates) {
  ScratchStorage source;
  const EntityId settings = source.create();
  ASSERT_TRUE(source.assign(settings, ComponentData<>(Named{"settings", 0})));
  const EntityId entry = source.create();
  ASSERT_TRUE(source.setParent(entry, settings));
  ASSERT_TRUE(source.assign(entry, ComponentData<>(Named{"entry", 1})));
  ASSERT_TRUE(source.assign(entry, ComponentData<>(Level{2})));

  ScratchStorage target;
  target.createWithId(EntityId{40}, EntityId{0}, false);  // ids in use: clones get others
  source.cloneTo(settings, target, EntityId{0}, false);
  // Entity 40 plus the clones of the settings entity and its entry.
  EXPECT_EQ(target.size(), 3u);
  // The clones have new ids, so they are reached by key: first the settings clone at the root,
  // then the entry beneath it.
  const EntityId clone = *target.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("settings")));
  EXPECT_NE(clone, settings);
  const EntityId entryClone = *target.find(clone, typeIdOf<Named>(), Any(std::string("entry")));
  EXPECT_TRUE(target.has(entryClone, typeIdOf<Level>()));

  // Cloning again finds the earlier clones by their keys and replaces their components.
  ASSERT_TRUE(source.setField(entry, typeInfo<Named>().getField("rank"), Any(9)));
  source.cloneTo(settings, target, EntityId{0}, false);
  EXPECT_EQ(target.size(), 3u);
  EXPECT_EQ(target.get(entryClone, typeIdOf<Named>())->data()->tryGet<Named>()->rank, 9);

  // A target entity that is missing is created at the root first; entity 0 clones every
  // root-level entity below it.
  ScratchStorage other;
  // A nonzero target entity receives the components itself: 70 becomes "entry" instead of gaining
  // a child of that name. The source's parent is not carried over.
  source.cloneTo(entry, other, EntityId{70}, false);
  EXPECT_TRUE(other.contains(EntityId{70}));
  EXPECT_EQ(other.getParent(EntityId{70}), EntityId{0});
  EXPECT_EQ(nameOf(other, EntityId{70}), "entry");
  ScratchStorage under;
  const EntityId holder = under.create();
  // With entity 0 as the source, the holder gets the root-level entities as children: one settings
  // clone, with the entry clone beneath it, makes three entities including the holder.
  source.cloneTo(EntityId{0}, under, holder, false);
  EXPECT_EQ(under.count(holder, TypeId{0}), 1u);
  EXPECT_EQ(nameOf(under, *under.find(holder, TypeId{0})), "settings");
  EXPECT_EQ(under.size(), 3u);
}

// GoogleTest runs suites whose names end in DeathTest before the others, ahead of tests that may
// start threads. Renaming this one would lose that order.
class UnlockedStorageDeathTest : public UnlockedStorageTest {};

TEST_F(UnlockedStorageDeathTest, RestoringAnExistingEntityIsAnAssertion) {
  // The first restore succeeds and the second, with the same id, trips the assertion. The pattern
  // is matched against the child's error output, so assertions must be routed there before the
  // storage is used.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        ScratchStorage scratch;
        scratch.restoreEntity(EntityId{1}, EntityId{0});
        scratch.restoreEntity(EntityId{1}, EntityId{0});
      },
      ::testing::ExitedWithCode(1), "!m_entities.contains\\(entity\\)");
  // The storage is empty here, so it is the identity of source and target that is refused, not
  // anything in them.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        ScratchStorage scratch;
        scratch.copyTo(EntityId{0}, scratch, false);
      },
      ::testing::ExitedWithCode(1), "&target != this");
}

}  // namespace
}  // namespace fyrne
