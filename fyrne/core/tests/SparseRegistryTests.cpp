/*
 * Pins down, with GoogleTest, what callers of fyrne::SparseRegistry may rely on: the packed order
 * of a pool, the order of visits, handle versions, signals, stable addresses and the context
 * store. Each test builds its own registry, changes it and reads the result back. Entity order is
 * compared exactly, so changing how a removal fills its gap or at which end a view starts breaks
 * expectations here. Indices in a fresh registry count up from 0, which lets tests derive expected
 * values and log lines from them. Signals are observed through log objects connected by reference,
 * which fill up while the registry changes.
 */
#include <fyrne/SparseRegistry.h>

#include "support/TypeDbFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// With a fixed underlying type and no enumerators, any 32-bit value is a valid handle, and the
// scoped enum keeps handles from mixing with plain integers.
enum class TestEntity : std::uint32_t {};
using Registry = fyrne::SparseRegistry<TestEntity>;

struct Value {
  int number = 0;
};
struct Name {
  std::string text;
};
// An empty type carries no data to overwrite, and a second emplace of it counts as an update; a
// second emplace of Value is an assertion failure.
struct Marker {};

// Copies the entities front to back, so comparisons check order as well as membership.
std::vector<TestEntity> packed(const auto& pool) { return {pool.begin(), pool.end()}; }

TEST(SparseRegistry, ErasingFromTheMiddleMovesTheLastIntoTheGap) {
  Registry registry;
  std::vector<TestEntity> e;
  for (int i = 0; i < 5; ++i) {
    e.push_back(registry.create());
    // The number is ten times the entity's index, so a component that ended up with the wrong
    // entity shows later.
    registry.emplace<Value>(e.back(), i * 10);
    registry.emplace<Marker>(e.back());
  }
  EXPECT_EQ(packed(registry.storage<Value>()), (std::vector{e[0], e[1], e[2], e[3], e[4]}));

  // Position 1 becomes free and the last entity, e[4], fills it: {0,1,2,3,4} becomes {0,4,2,3}.
  // The return value counts removed components, so repeating the call gives 0 and changes nothing.
  EXPECT_EQ(registry.remove<Value>(e[1]), 1u);
  EXPECT_EQ(registry.remove<Value>(e[1]), 0u);
  EXPECT_EQ(packed(registry.storage<Value>()), (std::vector{e[0], e[4], e[2], e[3]}));
  // The moved component went with its entity.
  EXPECT_EQ(registry.get<Value>(e[4]).number, 40);
  EXPECT_EQ(registry.try_get<Value>(e[1]), nullptr);

  registry.remove<Marker>(e[0]);
  // Each pool has its own order: here e[4] fills position 0, while the Value pool keeps e[0] in
  // front.
  EXPECT_EQ(packed(registry.storage<Marker>()), (std::vector{e[4], e[1], e[2], e[3]}));

  // Views visit the lead pool from its last entity to its first.
  std::vector<TestEntity> visited;
  registry.view<Value>().each([&](TestEntity entity) { visited.push_back(entity); });
  EXPECT_EQ(visited, (std::vector{e[3], e[2], e[4], e[0]}));

  // Two pools: entities with both, led by the smaller; removing the visited one is allowed.
  visited.clear();
  // Both pools hold four entities at this point. Walking Value backwards gives 3, 2, 4, 0 and
  // walking Marker backwards gives 3, 2, 1, 4; dropping those without the other component leaves
  // 3, 2, 4 either way.
  auto both = registry.view<Value, Marker>();
  both.each([&](TestEntity entity) {
    visited.push_back(entity);
    EXPECT_EQ(both.get<Value>(entity).number, static_cast<int>(registry.index(entity)) * 10);
    // Walking backwards is what makes this work: the entity moved into the gap comes from the end,
    // which the walk has already passed.
    registry.remove<Marker>(entity);
  });
  EXPECT_EQ(visited, (std::vector{e[3], e[2], e[4]}));
  EXPECT_TRUE(registry.storage<Marker>().size() == 1 && registry.any_of<Marker>(e[1]));
}

struct Other {};
struct Third {};

// Records destroy signals by name.
struct DestroyLog {
  std::vector<std::string> names;
  std::vector<TestEntity> entities;
  // A signal passes only the registry and the entity, so the template argument tells the slot
  // which pool it was connected to.
  template <int Which>
  void on(Registry&, TestEntity entity) {
    names.push_back(Which == 0 ? "other" : Which == 1 ? "name" : "third");
    entities.push_back(entity);
  }
};

TEST(SparseRegistry, ViewsExcludeAndClearEmptiesOnePoolPublishingDestroy) {
  Registry registry;
  std::vector<TestEntity> e;
  for (int i = 0; i < 6; ++i) {
    e.push_back(registry.create());
    registry.emplace<Value>(e.back(), i);
    registry.emplace<Marker>(e.back());
  }
  registry.emplace<Other>(e[1]);
  registry.emplace<Third>(e[4]);
  // e[5] is last in the pool, so nothing moves. Marker is now the smaller pool, five against six,
  // and leads the view below.
  registry.remove<Marker>(e[5]);

  // Three included pools, two excluded ones; the lead is still walked last to first.
  std::vector<TestEntity> visited;
  auto view = registry.view<Value, Marker>(fyrne::sparseExclude<Other, Third>);
  view.each([&](TestEntity entity) { visited.push_back(entity); });
  // The walk over Marker is 4, 3, 2, 1, 0; e[4] drops out for its Third and e[1] for its Other.
  EXPECT_EQ(visited, (std::vector{e[3], e[2], e[0]}));
  EXPECT_FALSE(view.contains(e[1]));
  EXPECT_FALSE(view.empty());
  // Requiring Other instead of excluding it lets e[1] in. The extra parentheses keep the commas
  // between the template arguments from splitting the macro's argument.
  EXPECT_TRUE((registry.view<Value, Marker, Other>(fyrne::sparseExclude<Third>).contains(e[1])));

  DestroyLog log;
  registry.on_destroy<Marker>().connect<&DestroyLog::on<0>>(log);
  registry.clear<Marker>();
  EXPECT_TRUE(registry.storage<Marker>().empty());
  EXPECT_EQ(log.entities, (std::vector{e[4], e[3], e[2], e[1], e[0]}));
  // The view was made before the clear, yet it reflects the pool as it is now.
  EXPECT_TRUE(view.empty());
  registry.clear<Name>();  // a pool never made stays unmade
}

TEST(SparseRegistry, DestroyRemovesComponentsInReverseOrderOfPoolCreation) {
  // Type ids are process-wide; the order of first use in this registry decides.
  Registry registry;
  const TestEntity entity = registry.create();
  DestroyLog log;
  // Connecting already creates the pool, so the creation order is Third, Name, Other. The emplaces
  // below run the opposite way; if they decided the order, the log would read third, name, other.
  registry.on_destroy<Third>().connect<&DestroyLog::on<2>>(log);
  registry.on_destroy<Name>().connect<&DestroyLog::on<1>>(log);
  registry.on_destroy<Other>().connect<&DestroyLog::on<0>>(log);
  registry.emplace<Other>(entity);
  registry.emplace<Name>(entity, "n");
  registry.emplace<Third>(entity);
  registry.destroy(entity);
  EXPECT_EQ(log.names, (std::vector<std::string>{"other", "name", "third"}));
}

TEST(SparseRegistry, ReusedIndexGetsTheNextVersion) {
  Registry registry;
  const TestEntity first = registry.create();
  const TestEntity second = registry.create();
  EXPECT_EQ(static_cast<std::uint32_t>(first), 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(second), 1u);
  registry.emplace<Value>(first, 1);

  registry.destroy(first);
  EXPECT_FALSE(registry.valid(first));
  // Queries accept a handle whose entity is gone and answer as if it had no components.
  EXPECT_FALSE(registry.any_of<Value>(first));

  const TestEntity reused = registry.create();
  EXPECT_EQ(registry.index(reused), registry.index(first));
  EXPECT_EQ(registry.version(reused), 1u);
  EXPECT_TRUE(registry.valid(reused));
  EXPECT_FALSE(registry.valid(first));
  EXPECT_FALSE(registry.any_of<Value>(reused));
  // The old handle does not reach the new entity's components.
  registry.emplace<Value>(reused, 2);
  EXPECT_EQ(registry.try_get<Value>(first), nullptr);
  EXPECT_EQ(registry.remove<Value>(first), 0u);
  EXPECT_EQ(registry.get<Value>(reused).number, 2);

  EXPECT_FALSE(registry.valid(Registry::kNull));
  EXPECT_EQ(registry.alive(), 2u);

  // Versions wrap past 0xFFF back to 0.
  TestEntity cycled = reused;
  // Each round frees index 0 and takes it again with the next version. Starting from version 1,
  // the 4095 rounds reach 4096, which wraps to 0.
  for (int round = 1; round < 0x1000; ++round) {
    registry.destroy(cycled);
    cycled = registry.create();
  }
  EXPECT_EQ(registry.version(cycled), 0u);
  EXPECT_EQ(registry.index(cycled), 0u);
}

struct SignalLog {
  std::vector<std::string> lines;
  std::vector<int> valuesSeenOnDestroy;

  void constructed(Registry&, TestEntity entity) { lines.push_back("construct " + std::to_string(registry(entity))); }
  void updated(Registry&, TestEntity entity) { lines.push_back("update " + std::to_string(registry(entity))); }
  // Runs before the component is taken out, so a slot can still read the value that is about to
  // go.
  void destroyed(Registry& r, TestEntity entity) {
    lines.push_back("destroy " + std::to_string(registry(entity)));
    if (const Value* value = r.try_get<Value>(entity)) {
      valuesSeenOnDestroy.push_back(value->number);
    }
  }
  // Gives the index without the version, so log lines stay the same when an index is reused.
  static std::uint32_t registry(TestEntity entity) { return Registry::index(entity); }
};

TEST(SparseRegistry, SignalsOfEachPool) {
  Registry registry;
  SignalLog tags;
  SignalLog values;
  registry.on_construct<Marker>().connect<&SignalLog::constructed>(tags);
  registry.on_update<Marker>().connect<&SignalLog::updated>(tags);
  registry.on_destroy<Marker>().connect<&SignalLog::destroyed>(tags);
  registry.on_construct<Value>().connect<&SignalLog::constructed>(values);
  registry.on_update<Value>().connect<&SignalLog::updated>(values);
  registry.on_destroy<Value>().connect<&SignalLog::destroyed>(values);

  const TestEntity a = registry.create();
  registry.emplace<Marker>(a);
  registry.emplace<Marker>(a);  // present: an update
  registry.emplace_or_replace<Marker>(a);
  EXPECT_EQ(registry.remove<Marker>(a), 1u);
  EXPECT_EQ(tags.lines, (std::vector<std::string>{"construct 0", "update 0", "update 0", "destroy 0"}));

  registry.emplace<Value>(a, 7);
  registry.replace<Value>(a, 8);
  registry.emplace_or_replace<Value>(a, 9);
  registry.get_or_emplace<Value>(a, 10);  // present: neither added nor updated
  EXPECT_EQ(registry.get<Value>(a).number, 9);
  // Destroying the entity publishes the same destroy signal as an explicit remove.
  registry.destroy(a);
  EXPECT_EQ(values.lines, (std::vector<std::string>{"construct 0", "update 0", "update 0", "destroy 0"}));
  EXPECT_EQ(values.valuesSeenOnDestroy, std::vector<int>{9});
}

TEST(SparseRegistry, ComponentsStayInPlaceWhileOthersAreAdded) {
  Registry registry;
  const TestEntity first = registry.create();
  // This reference is held across 5000 further additions, so pool growth must not relocate
  // existing components. Removal is different: it may move the last one.
  Name& name = registry.emplace<Name>(first, "first");
  for (int i = 0; i < 5000; ++i) {
    registry.emplace<Name>(registry.create(), std::string(40, 'x'));
  }
  EXPECT_EQ(&name, &registry.get<Name>(first));
  EXPECT_EQ(name.text, "first");
}

TEST(SparseRegistry, ContextHoldsOneObjectPerTypeAndDestroysNewestFirst) {
  // Declared outside the inner block because the registry's context writes to it while being
  // destroyed.
  std::vector<std::string> order;
  struct Tracked {
    std::vector<std::string>* order;
    std::string name;
    ~Tracked() { order->push_back(name); }
  };
  struct Derived : Tracked {};
  {
    Registry registry;
    auto& context = registry.ctx();
    EXPECT_EQ(context.find<int>(), nullptr);
    context.emplace<int>(5);
    context.emplace<Tracked>(&order, "tracked");
    // The temporary logs "other" when it dies at the end of this statement, separately from the
    // object kept in the context.
    context.emplace<Derived>(Derived{{&order, "other"}});
    EXPECT_EQ(context.get<int>(), 5);
    // Lookup goes by exact type: the Derived object added later does not stand in for its base.
    EXPECT_EQ(context.get<Tracked>().name, "tracked");
    EXPECT_TRUE(context.erase<int>());
    EXPECT_FALSE(context.erase<int>());
    EXPECT_FALSE(context.contains<int>());
    order.clear();  // the moved-from temporary of Derived
  }
  EXPECT_EQ(order, (std::vector<std::string>{"other", "tracked"}));
}

TEST(SparseRegistryDeathTest, EmplaceOfAPresentValueIsAProgrammingError) {
  Registry registry;
  const TestEntity a = registry.create();
  registry.emplace<Value>(a, 1);
  // The block runs in a child process, so neither the changed assertion reporting nor the exit
  // reaches the other tests. Both the exit code and the text on stderr must match.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        registry.emplace<Value>(a, 2);
      },
      ::testing::ExitedWithCode(1), "has this component already");
}

}  // namespace
