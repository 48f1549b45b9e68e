#pragma once

#include <benchmark/benchmark.h>

namespace fyrne::bench {

// A figure a benchmark must keep: at most or at least a bound (a ratio against its baseline, or
// an absolute bound such as one frame's time).
struct Target {
  enum class Kind { kAtMost, kAtLeast };

  const char* figure;  // the counter judged, "ratio"
  Kind kind;
  double bound;

  bool meets(double value) const noexcept { return kind == Kind::kAtMost ? value <= bound : value >= bound; }
};

constexpr Target atMost(const char* figure, double bound) noexcept { return {figure, Target::Kind::kAtMost, bound}; }
constexpr Target atLeast(const char* figure, double bound) noexcept { return {figure, Target::Kind::kAtLeast, bound}; }

// Reports `value` as the counter `target.figure` and the bound as "target_max" or "target_min"
// (and as "<figure>_max" or "<figure>_min", for a benchmark that judges several figures);
// when the value misses the bound, fails the benchmark with both figures: "<figure> <value>
// misses its target: at most <bound>" (tools/bench.sh reads that text). A smoke run reports
// without judging (SmokeRun.h). Does nothing after an earlier failure of the benchmark. Returns
// whether the target was met.
bool checkTarget(benchmark::State& state, const Target& target, double value);

}  // namespace fyrne::bench
