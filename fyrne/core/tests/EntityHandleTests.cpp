/*
 * Checks what an entity handle answers while its storage lives, after the storage is destroyed,
 * and once a successor takes over. The fixture's storage plays the living one, and tests that need
 * a storage to die build their own from the fixture's counter. Failures are compared by message
 * text, so rewording an error breaks these tests. The registry maps the generation of a destroyed
 * storage to its successor, and its size is taken before and after to show which entries remain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/ComponentHandle.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/DummyStorageViewAdapter.h"
#include "fyrne/detail/StorageRegistry.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Level;
using testing::MainStorage;
using testing::Marker;
using testing::Named;
using testing::Position;
using testing::typeIdOf;
using testing::UnlockedStorage;

class EntityHandleTest : public testing::StorageKindTest<MainStorage> {
protected:
  static detail::StorageRegistry& registry() { return detail::StorageRegistry::instance(); }
};

TEST_F(EntityHandleTest, OperationsReachTheEntity) {
  const EntityId entity = storage().create();
  const EntityHandle handle(entity, &storage());
  EXPECT_TRUE(handle.isStorageAlive());

  Result<ComponentHandle<>> assigned = handle.assign(ComponentData<>(Position{1, 2}));
  ASSERT_TRUE(assigned);
  EXPECT_EQ(assigned->entity(), entity);
  // Compares addresses, not values: the returned handle must share the data the storage holds
  // instead of owning a copy.
  EXPECT_EQ(assigned->data().data(), storage().getComponentRef(entity, typeIdOf<Position>()).data());
  // assign refuses a second component of the same type, whereas assignOrUpdate on the next line
  // replaces the value and leaves {3, 4}.
  EXPECT_EQ(handle.assign(ComponentData<>(Position{})).error().message(), "Component of same type already assigned");
  ASSERT_TRUE(handle.assignOrUpdate(ComponentData<>(Position{3, 4})));
  // Only a type id is passed, so the new component gets its default value, which for Level is 1.
  Result<ComponentHandle<>> level = handle.getOrAssign(typeIdOf<Level>());
  ASSERT_TRUE(level);
  EXPECT_EQ(level->data().data()->tryGet<Level>()->value, 1);

  // Writes one field and must keep the rest: {3, 4} becomes {30, 4}, which the two checks on x and
  // y confirm below.
  ASSERT_TRUE(handle.setField(typeInfo<Position>().getField("x"), Any(30)));
  EXPECT_TRUE(handle.has<Position>());
  EXPECT_TRUE(handle.has(typeIdOf<Level>()));
  // One match is enough: Marker was never assigned, but Level is present.
  EXPECT_TRUE(handle.hasAny(TypeSet{typeIdOf<Marker>(), typeIdOf<Level>()}));
  Result<ComponentHandle<Position>> position = handle.get<Position>();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->get()->x, 30);
  EXPECT_EQ(position->get()->y, 4);

  handle.remove(typeIdOf<Level>());
  EXPECT_FALSE(handle.has<Level>());
  const EntityId child = storage().create();
  ASSERT_TRUE(storage().setParent(child, entity));
  // Counts the children, not the entity itself. Type id 0 applies no component filter, so the bare
  // child counts as 1; filtered by Position it gives 0, although the parent has a Position.
  EXPECT_EQ(handle.count(TypeId{0}), 1u);
  EXPECT_EQ(handle.count(typeIdOf<Position>()), 0u);
}

TEST_F(EntityHandleTest, AHandleOfAGoneEntityInALiveStorage) {
  const EntityId entity = storage().create();
  const EntityHandle handle(entity, &storage());
  // Only the entity goes. The handle must tell this apart from a lost storage, so the storage
  // still reports alive and the error reads "Entity not found".
  storage().destroy(entity);
  EXPECT_TRUE(handle.isStorageAlive());
  EXPECT_FALSE(handle.has<Position>());
  EXPECT_EQ(handle.get<Position>().error().message(), "Entity not found");
  EXPECT_EQ(handle.assign(ComponentData<>(Position{})).error().message(), "Entity not found");
}

// Handles without a living storage answer the same way however they lost it.
TEST_F(EntityHandleTest, HandlesWithoutStorage) {
  auto doomed = std::make_unique<UnlockedStorage>(&m_counter);
  const EntityId entity = doomed->create();
  ASSERT_TRUE(doomed->assign(entity, ComponentData<>(Level{3})));
  // Made while the storage still lives, so this handle has to notice the later destruction by
  // itself.
  const EntityHandle orphan(entity, doomed.get());
  // Taken before the destruction so that the comparison after it isolates what the destruction
  // does to the registry.
  const std::size_t entries = registry().size();
  doomed.reset();
  EXPECT_EQ(registry().size(), entries);  // a storage without successor leaves no entry

  struct Case {
    const char* name;
    EntityHandle handle;
  };
  for (const Case& c : {Case{"never had a storage", EntityHandle{}}, Case{"storage destroyed", orphan}}) {
    SCOPED_TRACE(c.name);
    const EntityHandle& handle = c.handle;
    // Queries answer false or zero and remove is silent, while calls that return a Result carry
    // the error. Neither kind may reach for the missing storage.
    EXPECT_FALSE(handle.isStorageAlive());
    EXPECT_FALSE(handle.has<Level>());
    EXPECT_FALSE(handle.hasAny(TypeSet{typeIdOf<Level>()}));
    EXPECT_EQ(handle.count(TypeId{0}), 0u);
    handle.remove(typeIdOf<Level>());  // does nothing
    EXPECT_EQ(handle.get<Level>().error().message(), "Storage was destroyed");
    EXPECT_EQ(handle.assign(ComponentData<>(Level{})).error().message(), "Storage was destroyed");
    EXPECT_EQ(handle.assignOrUpdate(ComponentData<>(Level{})).error().message(), "Storage was destroyed");
    EXPECT_EQ(handle.getOrAssign(typeIdOf<Level>()).error().message(), "Storage was destroyed");
    Any value(2);
    EXPECT_EQ(handle.setField(typeInfo<Level>().getField("value"), std::move(value)).error().message(),
              "Storage was destroyed");
    EXPECT_TRUE(value.empty());  // consumed all the same
    // A component handle made from it falls back to a default value.
    ComponentHandle<Level> component(handle);
    ASSERT_NE(component.get(), nullptr);
    // The default of Level is 1. For the orphan this also shows that the 3 assigned before the
    // destruction is not found any more.
    EXPECT_EQ(component.get()->value, 1);
  }
}

// A storage built where a destroyed one lived is a different storage: a handle of the old one
// must not find its entities there.
TEST_F(EntityHandleTest, AStorageAtAFreedAddressIsNotTheOldOnesSuccessor) {
  // An optional keeps its value inside itself, so a second emplace builds the new storage at the
  // same address as the first.
  std::optional<UnlockedStorage> slot;
  slot.emplace(&m_counter);
  const EntityId entity = slot->create();
  ASSERT_TRUE(slot->assign(entity, ComponentData<>(Level{2})));
  const EntityHandle stale(entity, &*slot);
  const Storage* oldAddress = &*slot;

  slot.reset();
  slot.emplace(&m_counter);
  // Guards the premise of the test: with different addresses the checks below would pass without
  // proving anything.
  ASSERT_EQ(&*slot, oldAddress);
  // Reuses the old id, and a Level is assigned as well, so address, id and component type all
  // match. Only the identity of the storage can still tell the stale handle apart.
  slot->createWithId(entity, EntityId{0}, false);
  ASSERT_TRUE(slot->assign(entity, ComponentData<>(Level{4})));

  EXPECT_FALSE(stale.isStorageAlive());
  EXPECT_FALSE(stale.has<Level>());
  EXPECT_EQ(stale.get<Level>().error().message(), "Storage was destroyed");
  // A handle made now, from the same id and address, does find the component, so the failures
  // above come from the age of the stale handle.
  EXPECT_TRUE(EntityHandle(entity, &*slot).has<Level>());
}

// What a staging storage does when it is destroyed: it names its reference storage as the
// successor, and the handles of its entities carry on there with the same ids.
TEST_F(EntityHandleTest, HandlesFollowASuccessorOnTheDestroyingThread) {
  const EntityId entity = storage().create();
  // Only the fixture's storage gets the Named component. The handle therefore finds nothing while
  // staging lives and finds "kept" once it follows the successor.
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Named{"kept", 0})));
  const std::size_t entries = registry().size();

  auto staging = std::make_unique<UnlockedStorage>(&m_counter);
  const EntityHandle handle(entity, staging.get());
  // Must be read before the reset, because the generation is the key for setSuccessor and the
  // storage is gone by then.
  const unsigned long long generation = staging->generation();
  EXPECT_FALSE(handle.has<Named>());
  staging.reset();
  registry().setSuccessor(generation, &storage());
  EXPECT_EQ(registry().size(), entries + 1);

  // Another thread has no successor entries of this thread.
  bool aliveElsewhere = true;
  // The flag starts as true, so the check passes only if the thread really wrote false. Joining at
  // once makes the read after it free of a race.
  std::thread([&] { aliveElsewhere = EntityHandle(handle).isStorageAlive(); }).join();
  EXPECT_FALSE(aliveElsewhere);

  EXPECT_TRUE(handle.isStorageAlive());
  EXPECT_EQ(handle.storage(), &storage());
  EXPECT_EQ(handle.get<Named>()->get()->name, "kept");

  // A chain whose end is destroyed without successor is dropped with it.
  {
    auto reference = std::make_unique<UnlockedStorage>(&m_counter);
    auto second = std::make_unique<UnlockedStorage>(&m_counter);
    const EntityHandle chained(entity, second.get());
    const unsigned long long secondGeneration = second->generation();
    second.reset();
    registry().setSuccessor(secondGeneration, reference.get());
    // One entry leads from staging to the fixture's storage and the other from second to
    // reference.
    EXPECT_EQ(registry().size(), entries + 2);
    reference.reset();
    // Destroying reference removes the entry that pointed to it. The one for staging stays, since
    // its successor is still alive.
    EXPECT_EQ(registry().size(), entries + 1);
    EXPECT_FALSE(chained.isStorageAlive());
  }
}

// Copy on write: a value read through one handle keeps its content while another writes.
TEST_F(EntityHandleTest, AComponentReadThroughOneHandleDoesNotChangeWhenAnotherWrites) {
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{1, 1})));
  const EntityHandle reader(entity, &storage());
  const EntityHandle writer(entity, &storage());

  ComponentHandle<Position> read = *reader.get<Position>();
  ASSERT_TRUE(writer.setField(typeInfo<Position>().getField("x"), Any(5)));
  // data() returns what this handle last read, without asking the storage again; get() further
  // down does ask.
  EXPECT_EQ(read.data()->x, 1);
  // patch changes the value through a callback instead of replacing it, so this is the case where
  // a shared value would be altered under the reader.
  ASSERT_TRUE(storage().patch<Position>(entity, [](Position& p) { p.y = 7; }));
  EXPECT_EQ(read.data()->y, 1);
  ComponentHandle<> untyped = *writer.assignOrUpdate(ComponentData<>(Position{9, 9}));
  EXPECT_EQ(read.data()->x, 1);

  // Reading through the handle again takes the current value.
  EXPECT_EQ(read.get()->x, 9);
  EXPECT_EQ(untyped.get()->tryGet<Position>()->x, 9);
}

TEST_F(EntityHandleTest, AComponentHandleKeepsTheLastValueItRead) {
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Level{2})));
  ComponentHandle<Level> level(EntityHandle(entity, &storage()));
  // This read matters for what follows: it gives the handle the 2 that it still returns after the
  // component is removed.
  EXPECT_EQ(level.get()->value, 2);

  ASSERT_TRUE(storage().remove(entity, typeIdOf<Level>()));
  EXPECT_EQ(level.get()->value, 2);
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Level{3})));
  // The handle is not stuck on its kept value: once the component exists again, get() picks up the
  // new 3.
  EXPECT_EQ(level.get()->value, 3);
  storage().destroy(entity);
  EXPECT_EQ(level.get()->value, 3);

  // Made for an entity without the component: a default value stored nowhere.
  const EntityId bare = storage().create();
  ComponentHandle<Level> fallback(EntityHandle(bare, &storage()));
  EXPECT_EQ(fallback.get()->value, 1);
  // Asking for the fallback must not assign it to the entity as a side effect.
  EXPECT_FALSE(storage().has(bare, typeIdOf<Level>()));
}

TEST_F(EntityHandleTest, TheEmptyViewYieldsNothing) {
  detail::BasicStorageView<0, EntityHandle> view(std::make_shared<detail::DummyStorageViewAdapter<0>>());
  EXPECT_EQ(view.size(), 0u);
  EXPECT_TRUE(view.empty());
  EXPECT_TRUE(view.begin() == view.end());
  // Dereferencing works here even though begin equals end, and yields a handle with id 0 and no
  // storage.
  EntityHandle handle = *view.begin();
  EXPECT_EQ(handle.entity(), EntityId{0});
  EXPECT_EQ(handle.storage(), nullptr);
}

}  // namespace
}  // namespace fyrne
