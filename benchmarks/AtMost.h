#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace fyrne::bench {

// Whether `value` keeps within `bound`; when it does not, fails the benchmark with both figures:
// "<figure> <value> misses its target: at most <bound>".
inline bool atMost(benchmark::State& state, const char* figure, double value, double bound) {
  if (value <= bound) {
    return true;
  }
  const std::string miss =
      std::string(figure) + " " + std::to_string(value) + " misses its target: at most " + std::to_string(bound);
  state.SkipWithError(miss.c_str());
  return false;
}

// A window benchmark run once at 1080 x 480 and at 1920 x 1080 (its range 0 and 1: width and
// height), with its time set by hand.
inline benchmark::internal::Benchmark* atWindowSizes(benchmark::internal::Benchmark* benchmark) {
  return benchmark->Args({1080, 480})
      ->Args({1920, 1080})
      ->ArgNames({"width", "height"})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace fyrne::bench
