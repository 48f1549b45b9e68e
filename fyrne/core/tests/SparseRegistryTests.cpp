#include <fyrne/SparseRegistry.h>

#include "support/TypeDbFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class TestEntity : std::uint32_t {};
using Registry = fyrne::SparseRegistry<TestEntity>;

struct Value {
  int number = 0;
};
struct Name {
  std::string text;
};
struct Marker {};

std::vector<TestEntity> packed(const auto& pool) { return {pool.begin(), pool.end()}; }

TEST(SparseRegistry, ErasingFromTheMiddleMovesTheLastIntoTheGap) {
  Registry registry;
  std::vector<TestEntity> e;
  for (int i = 0; i < 5; ++i) {
    e.push_back(registry.create());
    registry.emplace<Value>(e.back(), i * 10);
    registry.emplace<Marker>(e.back());
  }
  EXPECT_EQ(packed(registry.storage<Value>()), (std::vector{e[0], e[1], e[2], e[3], e[4]}));

  EXPECT_EQ(registry.remove<Value>(e[1]), 1u);
  EXPECT_EQ(registry.remove<Value>(e[1]), 0u);
  EXPECT_EQ(packed(registry.storage<Value>()), (std::vector{e[0], e[4], e[2], e[3]}));
  // The moved component went with its entity.
  EXPECT_EQ(registry.get<Value>(e[4]).number, 40);
  EXPECT_EQ(registry.try_get<Value>(e[1]), nullptr);

  registry.remove<Marker>(e[0]);
  EXPECT_EQ(packed(registry.storage<Marker>()), (std::vector{e[4], e[1], e[2], e[3]}));

  // Views visit the lead pool from its last entity to its first.
  std::vector<TestEntity> visited;
  registry.view<Value>().each([&](TestEntity entity) { visited.push_back(entity); });
  EXPECT_EQ(visited, (std::vector{e[3], e[2], e[4], e[0]}));

  // Two pools: entities with both, led by the smaller; removing the visited one is allowed.
  visited.clear();
  auto both = registry.view<Value, Marker>();
  both.each([&](TestEntity entity) {
    visited.push_back(entity);
    EXPECT_EQ(both.get<Value>(entity).number, static_cast<int>(registry.index(entity)) * 10);
    registry.remove<Marker>(entity);
  });
  EXPECT_EQ(visited, (std::vector{e[3], e[2], e[4]}));
  EXPECT_TRUE(registry.storage<Marker>().size() == 1 && registry.any_of<Marker>(e[1]));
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
  void destroyed(Registry& r, TestEntity entity) {
    lines.push_back("destroy " + std::to_string(registry(entity)));
    if (const Value* value = r.try_get<Value>(entity)) {
      valuesSeenOnDestroy.push_back(value->number);
    }
  }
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
  registry.destroy(a);
  EXPECT_EQ(values.lines, (std::vector<std::string>{"construct 0", "update 0", "update 0", "destroy 0"}));
  EXPECT_EQ(values.valuesSeenOnDestroy, std::vector<int>{9});
}

TEST(SparseRegistry, ComponentsStayInPlaceWhileOthersAreAdded) {
  Registry registry;
  const TestEntity first = registry.create();
  Name& name = registry.emplace<Name>(first, "first");
  for (int i = 0; i < 5000; ++i) {
    registry.emplace<Name>(registry.create(), std::string(40, 'x'));
  }
  EXPECT_EQ(&name, &registry.get<Name>(first));
  EXPECT_EQ(name.text, "first");
}

TEST(SparseRegistry, ContextHoldsOneObjectPerTypeAndDestroysNewestFirst) {
  std::vector<std::string> order;
  struct Tracked {
    std::vector<std::string>* order;
    std::string name;
    ~Tracked() { order->push_back(name); }
  };
  struct Other : Tracked {};
  {
    Registry registry;
    auto& context = registry.ctx();
    EXPECT_EQ(context.find<int>(), nullptr);
    context.emplace<int>(5);
    context.emplace<Tracked>(&order, "tracked");
    context.emplace<Other>(Other{{&order, "other"}});
    EXPECT_EQ(context.get<int>(), 5);
    EXPECT_EQ(context.get<Tracked>().name, "tracked");
    EXPECT_TRUE(context.erase<int>());
    EXPECT_FALSE(context.erase<int>());
    EXPECT_FALSE(context.contains<int>());
    order.clear();  // the moved-from temporary of Other
  }
  EXPECT_EQ(order, (std::vector<std::string>{"other", "tracked"}));
}

TEST(SparseRegistryDeathTest, EmplaceOfAPresentValueIsAProgrammingError) {
  Registry registry;
  const TestEntity a = registry.create();
  registry.emplace<Value>(a, 1);
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        registry.emplace<Value>(a, 2);
      },
      ::testing::ExitedWithCode(1), "has this component already");
}

}  // namespace
