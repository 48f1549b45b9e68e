#pragma once

#include <benchmark/benchmark.h>

namespace fyrne::bench {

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
