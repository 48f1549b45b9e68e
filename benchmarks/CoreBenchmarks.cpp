/*
 * Times hashing a name, filling and searching a dense map, and generating a random name, each
 * alone and without a baseline. The results are handed to DoNotOptimize so that the work isn't
 * removed.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Random.h"
#include "fyrne/StringId.h"

namespace {

void BM_HashStringId(benchmark::State& state) {
  const std::string name = "scrollbox.trackStyle";
  for (auto _ : state) {
    benchmark::DoNotOptimize(fyrne::hashStringId(name));
  }
}
BENCHMARK(BM_HashStringId);

void BM_DenseMapInsertFind(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    // A new map in every iteration, so its growth and destruction are timed too.
    fyrne::DenseMap<fyrne::EntityId, std::uint32_t> map;
    for (std::uint32_t i = 1; i <= count; ++i) {
      map.emplace(fyrne::EntityId{i}, i);
    }
    std::uint64_t sum = 0;
    // Looks up exactly the keys inserted above, so find() never misses.
    for (std::uint32_t i = 1; i <= count; ++i) {
      sum += map.find(fyrne::EntityId{i})->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  // One item is an insertion plus a lookup.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DenseMapInsertFind)->Arg(64)->Arg(4096)->Arg(65536);

void BM_GenerateRandomName(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(fyrne::generateRandomName());
  }
}
BENCHMARK(BM_GenerateRandomName);

}  // namespace
