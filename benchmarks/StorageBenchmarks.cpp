/*
 * Times reads and writes of the entity storage against plain hash maps holding the same
 * components. The read benchmarks go through compareReads and share one cached World, so they must
 * leave it unchanged. The write benchmarks build a new storage and baseline in each iteration and
 * time a single phase, with the earlier phases run untimed. Component types are registered before
 * a storage is created on either path. Each benchmark runs with 10,000 and with 1,000,000
 * entities.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Ratio.h"
#include "fyrne/ComponentData.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/BasicStorage.h"

namespace {

using fyrne::ComponentData;
using fyrne::EntityId;
using MainStorage = fyrne::detail::BasicStorage<fyrne::detail::StorageSignalProvider, fyrne::CriticalSection>;

struct Position {
  int x = 0;
  int y = 0;
};

struct Health {
  int points = 100;
};

struct BenchCoreModule {};
struct BenchModule {};

void registerTypes() {
  // The static makes repeated calls harmless: World's constructor and each run of a write
  // benchmark call this, but the modules are bound once per process.
  static const bool registered = [] {
    auto& db = fyrne::TypeDb::instance();
    db.bindModule<BenchCoreModule>("core", [](fyrne::TypeDb& typeDb) { fyrne::core::registerValueTypes(typeDb); });
    db.bindModule<BenchModule>("bench", [](fyrne::TypeDb& typeDb) {
      typeDb.registerModel<Position>("Position", [](fyrne::TypeBuilder<Position>& t) {
        t.bindField<&Position::x>("x");
        t.bindField<&Position::y>("y");
      });
      typeDb.registerModel<Health>("Health",
                                   [](fyrne::TypeBuilder<Health>& t) { t.bindField<&Health::points>("points"); });
    });
    return true;
  }();
  static_cast<void>(registered);
}

// The plain baseline: one hash map per component type and a set of live ids.
struct Baseline {
  // The write benchmarks use this as their liveness check; the read benchmarks look only at
  // positions.
  std::unordered_set<std::uint32_t> live;
  std::unordered_map<std::uint32_t, Position> positions;
  std::unordered_map<std::uint32_t, Health> healths;
  // Hands out ids in the write benchmarks. World takes its ids from the storage instead.
  std::uint32_t next = 1;
};

// `count` root-level entities with a Position, in our storage and in the baseline, and their
// ids in a shuffled order and in child-set order.
struct World {
  explicit World(std::size_t count) {
    registerTypes();
    storage = std::make_unique<MainStorage>(&counter);
    for (std::size_t i = 0; i < count; ++i) {
      const EntityId entity = storage->create();
      const int value = static_cast<int>(i);
      (void)storage->assign<Position>(entity, ComponentData<Position>(Position{value, -value}));
      // The baseline is keyed by the storage's own ids, so one shuffled list drives both sides
      // through the same entities in the same order.
      baseline.live.insert(static_cast<std::uint32_t>(entity));
      baseline.positions.emplace(static_cast<std::uint32_t>(entity), Position{value, -value});
      inOrder.push_back(static_cast<std::uint32_t>(entity));
    }
    shuffled = inOrder;
    // The fixed seed gives the same permutation each time with a given standard library, so runs
    // stay comparable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  }

  // Declared before the storage, which is given its address, so that it is destroyed after the
  // storage.
  fyrne::EntityIdCounter counter{1};
  std::unique_ptr<MainStorage> storage;
  Baseline baseline;
  std::vector<std::uint32_t> inOrder;
  std::vector<std::uint32_t> shuffled;
};

// One world at a time: the large one takes much memory.
World& world(std::size_t count) {
  static std::unique_ptr<World> instance;
  // The world is kept while the size stays the same, since the library may enter a benchmark
  // function several times to settle its iteration count. A different size rebuilds it, which
  // invalidates references returned earlier.
  if (!instance || instance->inOrder.size() != count) {
    // Frees the old world before the new one is built; assigning directly would hold both in
    // memory for a while.
    instance.reset();
    instance = std::make_unique<World>(count);
  }
  return *instance;
}

// Reads the Position of every entity through `read` (ours: a sum of x) and through the
// baseline's map, in shuffled order, or in child-set order with the ids buffered first as a
// view buffers them.
enum class Order { kShuffled, kBufferedView };

template <Order kOrder, typename Read>
void compareReads(benchmark::State& state, Read&& read) {
  // Fetched before the timed loop, so building a world never counts as reading.
  World& w = world(static_cast<std::size_t>(state.range(0)));
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { benchmark::DoNotOptimize(read(w)); },
              [&] {
                long long sum = 0;
                // The copy is inside the timed work on purpose, as the baseline's share of the
                // buffering. In shuffled order the vector stays empty and costs next to nothing.
                const std::vector<std::uint32_t> buffered =
                    kOrder == Order::kBufferedView ? w.inOrder : std::vector<std::uint32_t>{};
                // Both choices are lvalues, so the loop refers to the chosen vector without
                // copying it.
                for (std::uint32_t id : kOrder == Order::kBufferedView ? buffered : w.shuffled) {
                  // The result of find is used unchecked because World gave a Position to each id
                  // in its lists.
                  sum += w.baseline.positions.find(id)->second.x;
                }
                benchmark::DoNotOptimize(sum);
              });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StorageGet(benchmark::State& state) {
  compareReads<Order::kShuffled>(state, [](World& w) {
    long long sum = 0;
    for (std::uint32_t id : w.shuffled) {
      // Also unchecked: an id without a Position must not get into the world's lists.
      sum += w.storage->get<Position>(EntityId{id})->value()->x;
    }
    return sum;
  });
}

void BM_StorageGetField(benchmark::State& state) {
  compareReads<Order::kShuffled>(state, [](World& w) {
    long long sum = 0;
    for (std::uint32_t id : w.shuffled) {
      // The member pointer is a template argument, so the field is chosen at compile time and read
      // without going through the whole component in this code.
      sum += *w.storage->getField<&Position::x>(EntityId{id});
    }
    return sum;
  });
}

void BM_StorageHandleGet(benchmark::State& state) {
  compareReads<Order::kShuffled>(state, [](World& w) {
    long long sum = 0;
    for (std::uint32_t id : w.shuffled) {
      // The handle is made inside the loop, so the figure includes its construction as well as the
      // lookup.
      fyrne::EntityHandle handle(EntityId{id}, w.storage.get());
      sum += handle.get<Position>()->data()->x;
    }
    return sum;
  });
}

// A view of the root's children with a Position, and a get of the Position of each.
void BM_StorageViewGet(benchmark::State& state) {
  compareReads<Order::kBufferedView>(state, [](World& w) {
    long long sum = 0;
    // Id 0 stands for the root here; World creates its entities without naming a parent, which
    // makes them its children.
    for (fyrne::EntityHandle handle : w.storage->view<Position>(EntityId{0})) {
      sum += handle.get<Position>()->data()->x;
    }
    return sum;
  });
}

// Creates `count` entities, assigns a Health to each and destroys them, timing one phase.
enum class Phase { kCreate, kAssign, kDestroy };

template <Phase kPhase>
void BM_StorageWrite(benchmark::State& state) {
  registerTypes();
  const auto count = static_cast<std::size_t>(state.range(0));
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    // Starting from an empty storage each time keeps iterations alike: ids restart from the same
    // counter value and nothing is left over from the last pass. Setup and teardown lie outside
    // timer.run and are not in the reported time.
    fyrne::EntityIdCounter counter{1};
    MainStorage storage(&counter);
    Baseline baseline;
    std::vector<EntityId> ours;
    std::vector<std::uint32_t> theirs;
    // Reserved so that growing the id lists is not timed as part of creation.
    ours.reserve(count);
    theirs.reserve(count);
    auto create = [&] {
      for (std::size_t i = 0; i < count; ++i) {
        ours.push_back(storage.create());
      }
    };
    auto createBaseline = [&] {
      for (std::size_t i = 0; i < count; ++i) {
        theirs.push_back(baseline.next++);
        baseline.live.insert(theirs.back());
      }
    };
    auto assign = [&] {
      for (EntityId entity : ours) {
        (void)storage.assign<Health>(entity, ComponentData<Health>(Health{}));
      }
    };
    auto assignBaseline = [&] {
      for (std::uint32_t id : theirs) {
        // The baseline checks that the id is live before it adds a component, so it pays for a set
        // lookup as well as the insertion.
        if (baseline.live.contains(id)) {
          baseline.healths.emplace(id, Health{});
        }
      }
    };
    auto destroy = [&] {
      for (EntityId entity : ours) {
        storage.destroy(entity);
      }
    };
    auto destroyBaseline = [&] {
      for (std::uint32_t id : theirs) {
        // erase returns the number of ids removed, so an id that is not live skips both maps. No
        // positions are added in this benchmark, so that map is empty here.
        if (baseline.live.erase(id) != 0) {
          baseline.positions.erase(id);
          baseline.healths.erase(id);
        }
      }
    };
    // The phase is fixed at compile time. Creation is timed on empty containers, assignment after
    // an untimed creation, and destruction after both, so each phase finds the state it needs on
    // both sides.
    if constexpr (kPhase == Phase::kCreate) {
      timer.run(create, createBaseline);
    } else {
      create();
      createBaseline();
      if constexpr (kPhase == Phase::kAssign) {
        timer.run(assign, assignBaseline);
      } else {
        assign();
        assignBaseline();
        timer.run(destroy, destroyBaseline);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// These wrappers give each phase a plain function name, which BENCHMARK also uses as the reported
// name.
void BM_StorageCreate(benchmark::State& state) { BM_StorageWrite<Phase::kCreate>(state); }
void BM_StorageAssign(benchmark::State& state) { BM_StorageWrite<Phase::kAssign>(state); }
void BM_StorageDestroy(benchmark::State& state) { BM_StorageWrite<Phase::kDestroy>(state); }

// The argument becomes state.range(0), the entity count. UseManualTime is needed because
// RatioTimer sets the iteration time itself.
#define FYRNE_STORAGE_BENCHMARK(name) \
  BENCHMARK(name)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)

FYRNE_STORAGE_BENCHMARK(BM_StorageGet);
FYRNE_STORAGE_BENCHMARK(BM_StorageGetField);
FYRNE_STORAGE_BENCHMARK(BM_StorageHandleGet);
FYRNE_STORAGE_BENCHMARK(BM_StorageViewGet);
FYRNE_STORAGE_BENCHMARK(BM_StorageCreate);
FYRNE_STORAGE_BENCHMARK(BM_StorageAssign);
FYRNE_STORAGE_BENCHMARK(BM_StorageDestroy);

}  // namespace
