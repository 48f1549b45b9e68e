/*
 * Checks a group that tracks those children of one parent which have all required and none of the
 * rejected component types. Changes in the storage reach size() and contains() directly, while the
 * list to iterate is brought up to date, and sorted if there is a comparator, only by flush().
 * Change listeners are notified separately, when the storage flushes its signals. Calling
 * connect() again points the same group at a new filter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fyrne/Group.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Marker;
using testing::Named;
using testing::Position;
using testing::typeIdOf;

class GroupTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  void TearDown() override {
    // The group is connected to the storage, so it goes before the base tears down. Left to the
    // destructor of the fixture, it would go only afterwards.
    m_group.reset();
    StorageKindTest::TearDown();
  }

  Group& group() { return *m_group; }
  std::vector<EntityId> flushed() {
    std::vector<EntityId> ids;
    // flush() may rebuild the list, so end() is asked for only after it has run.
    for (auto it = group().flush(); it != group().end(); ++it) {
      ids.push_back(*it);
    }
    return ids;
  }
  EntityId child(EntityId parent, std::vector<ComponentData<>> components) {
    const EntityId e = storage().create();
    // The parent is set before the components are assigned one by one, so a connected group sees
    // the entity in every partial state. The checks use EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(storage().setParent(e, parent));
    for (const ComponentData<>& data : components) {
      EXPECT_TRUE(storage().assign(e, data));
    }
    return e;
  }
  // Needs an entity with a Position. The comparators that call it belong to groups that require
  // Position, so their members have one.
  int xOf(EntityId e) { return storage().get<Position>(e).value().value()->x; }

  std::unique_ptr<Group> m_group = std::make_unique<Group>();
};

TEST_F(GroupTest, MembershipFollowsTheChildren) {
  const EntityId parent = storage().create();
  const EntityId early = child(parent, {ComponentData<>(Position{})});
  // The first child existed before this call, so connecting has to collect present children as
  // well as follow later changes.
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>()}, TypeSet{typeIdOf<Marker>()});
  EXPECT_EQ(group().size(), 1u);
  EXPECT_EQ(flushed(), (std::vector<EntityId>{early}));

  // Appended at once, listed after the flush.
  const EntityId late = child(parent, {});
  ASSERT_TRUE(storage().assign(late, ComponentData<>(Position{})));
  EXPECT_TRUE(group().contains(late));
  // The group already contains the late child, but the list from the last flush still has its
  // single entry.
  EXPECT_EQ(group().flushedMembers().size(), 1u);
  EXPECT_EQ(flushed(), (std::vector<EntityId>{early, late}));

  // A rejected component removes a member; destroying one removes it at once.
  ASSERT_TRUE(storage().assign(early, ComponentData<>(Marker{})));
  EXPECT_FALSE(group().contains(early));
  storage().destroy(late);
  EXPECT_TRUE(group().empty());

  // Moving an entity with two required components in adds it once.
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>(), typeIdOf<Named>()}, TypeSet{});
  const EntityId mover = child(EntityId{0}, {ComponentData<>(Position{}), ComponentData<>(Named{"m", 0})});
  // Both required components arrive with this one move, and the entity must not be added once for
  // each of them.
  ASSERT_TRUE(storage().setParent(mover, parent));
  EXPECT_EQ(group().size(), 1u);
  ASSERT_TRUE(storage().setParent(mover, EntityId{0}));
  EXPECT_EQ(group().size(), 0u);
}

TEST_F(GroupTest, ComparatorSortsAtFlush) {
  const EntityId parent = storage().create();
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>()}, TypeSet{},
                  [this](EntityId a, EntityId b) { return xOf(a) < xOf(b); });
  const EntityId c = child(parent, {ComponentData<>(Position{3, 0})});
  const EntityId a = child(parent, {ComponentData<>(Position{1, 0})});
  const EntityId b = child(parent, {ComponentData<>(Position{2, 0})});
  // Creation order is c, a, b with x values 3, 1, 2, so the result can only come from sorting.
  EXPECT_EQ(flushed(), (std::vector<EntityId>{a, b, c}));

  // An update of a member re-sorts at the next flush.
  ASSERT_TRUE(storage().patch<Position>(a, [](Position& p) { p.x = 9; }));
  EXPECT_EQ(flushed(), (std::vector<EntityId>{b, c, a}));
  // Without changes the same list comes back.
  const auto first = group().flush();
  // Equal iterators mean that the second flush did not build a new list.
  EXPECT_EQ(group().flush(), first);
  // A list taken before a rebuild stays as it was: the rebuild makes a new one.
  const std::shared_ptr<const Group::Members> taken = group().flushedList();
  // The shared pointer keeps the old list alive, so it still names b after b is destroyed.
  storage().destroy(b);
  EXPECT_EQ(flushed(), (std::vector<EntityId>{c, a}));
  EXPECT_EQ(std::vector<EntityId>(taken->begin(), taken->end()), (std::vector<EntityId>{b, c, a}));
}

TEST_F(GroupTest, ListenersHearOfMembershipButNotOfUnsortedUpdates) {
  const EntityId parent = storage().create();
  int notified = 0;
  struct Counter {
    int* count;
    void hit() { ++*count; }
  } counter{&notified};
  group().onChange().connect<&Counter::hit>(counter);
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>()}, TypeSet{typeIdOf<Marker>()});
  // Delivers whatever connecting raised and then resets the counter, so that the counts below
  // start from zero.
  storage().flushSignals();
  notified = 0;

  const EntityId member = child(parent, {ComponentData<>(Position{})});
  storage().flushSignals();
  // Creating the child, setting its parent and assigning a component add up to one notification.
  EXPECT_EQ(notified, 1);
  ASSERT_TRUE(storage().patch<Position>(member, [](Position& p) { p.x = 2; }));
  storage().flushSignals();
  // Without a comparator a new value changes neither membership nor order, so nobody is told.
  EXPECT_EQ(notified, 1);
  // A rejected component on a non-member still counts as a change.
  const EntityId outsider = child(parent, {});
  ASSERT_TRUE(storage().assign(outsider, ComponentData<>(Marker{})));
  storage().flushSignals();
  EXPECT_EQ(notified, 2);
}

TEST_F(GroupTest, PartialChildUpdatedWithComparatorChangesNothing) {
  const EntityId parent = storage().create();
  const EntityId partial = child(parent, {ComponentData<>(Position{})});
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>(), typeIdOf<Named>()}, TypeSet{},
                  [](EntityId a, EntityId b) { return a < b; });
  // Updates matter to a group with a comparator, but this child lacks Named, so the update must
  // not let it in.
  ASSERT_TRUE(storage().patch<Position>(partial, [](Position& p) { p.x = 1; }));
  EXPECT_TRUE(group().empty());
  // Connecting to no storage leaves the group empty.
  group().connect(nullptr, parent, TypeSet{}, TypeSet{});
  EXPECT_EQ(group().size(), 0u);
}

// Fault: an entity destroyed while it had a required and a rejected type could stay listed.
TEST_F(GroupTest, DestroyedEntityLeavesWhateverItsTypes) {
  const ComponentData<> position(Position{});
  const ComponentData<> marker(Marker{});
  // Runs with the roles swapped as well, because an entity that loses its rejected type before its
  // required one would look like a member for a moment during destruction.
  for (const auto& [required, rejected] : std::vector<std::pair<ComponentData<>, ComponentData<>>>{
           {position, marker}, {marker, position}}) {
    SCOPED_TRACE(required.type().name);
    const EntityId parent = storage().create();
    group().connect(&storage(), parent, TypeSet{required.type().id}, TypeSet{rejected.type().id});
    const EntityId e = child(parent, {required, rejected});
    storage().destroy(e);
    EXPECT_TRUE(group().empty());
    EXPECT_TRUE(flushed().empty());
  }
}

TEST_F(GroupTest, WorkerChangesAreSeenAtFlush) {
  const EntityId parent = storage().create();
  group().connect(&storage(), parent, TypeSet{typeIdOf<Position>()}, TypeSet{},
                  [this](EntityId a, EntityId b) { return xOf(a) < xOf(b); });
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w) {
    // The worker number is captured by value because the loop variable changes while the thread
    // runs.
    workers.emplace_back([&, w] {
      for (int i = 0; i < 10; ++i) {
        child(parent, {ComponentData<>(Position{w * 10 + i, 0})});
      }
    });
  }
  for (int tick = 0; tick < 5; ++tick) {
    // Flushes while the workers are still adding children. The result is ignored, since how many
    // are visible depends on timing.
    storage().flushSignals();
    (void)flushed();
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  // After the joins no more changes come, so this flush must show all 20 entities.
  const std::vector<EntityId> members = flushed();
  ASSERT_EQ(members.size(), 20u);
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The workers used the x values 0 to 9 and 10 to 19, each once, so in sorted order the x of a
    // member equals its index.
    EXPECT_EQ(xOf(members[i]), static_cast<int>(i));
  }
}

}  // namespace
}  // namespace fyrne
