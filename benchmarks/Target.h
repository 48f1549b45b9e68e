#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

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

// The counter that marks a run failed by failRun (the count of its failures).
inline constexpr const char* kFailedCounter = "failed";

// Fails the run while it goes on to its end, its counters kept: the counter "failed" counts the
// failures, the first one's reason is the run's label, and the program exits non-zero
// (RunBenchmarks.h). Where the benchmark's loop has ended, or ends with the iteration, this
// takes the place of SkipWithError, which Google Benchmark 1.7.1 cannot take in a run of
// repetitions: a skipped first repetition, or one skipped before its loop, crashes the
// statistics over them.
void failRun(benchmark::State& state, std::string_view reason);

// Reports `value` as the counter `figure` and fails the run when no measurement can give it: a
// time, a ratio of times or sizes, a share of CPU over a stretch the program ran in and frames
// drawn are all above zero ("<figure> <value> is impossible (not above zero)"). Returns whether
// it can be.
bool checkFigure(benchmark::State& state, const char* figure, double value);

// Reports `value` as the counter `target.figure` and the bound as "target_max" or "target_min"
// (and as "<figure>_max" or "<figure>_min", for a benchmark that judges several figures), checks
// that the figure can be (checkFigure), and when the value misses the bound fails the run with
// both figures: "<figure> <value> misses its target: at most <bound>" (tools/bench.sh judges
// the counters and reads that text). A smoke run reports without judging the target
// (SmokeRun.h). Does nothing after SkipWithError; reports and judges after an earlier failRun,
// so that each figure of a benchmark that judges several is in its report. Returns whether the
// figure can be and met the target.
bool checkTarget(benchmark::State& state, const Target& target, double value);

}  // namespace fyrne::bench
