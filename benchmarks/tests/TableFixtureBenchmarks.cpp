// Benchmarks with made-up figures for the test of tools/bench.sh's table (bench_table_test.py):
// each reports a figure against a target through Target.h as the real ones do, three
// repetitions each, in the runner of the real programs (RunBenchmarks.h).
// - Meets: ratio 1 (at most 2).
// - MissesFirst: ratio 3 in its first repetition, 1 in the later ones.
// - Misses: ratio 3 in every repetition.
// - Impossible: a CPU share's ratio of -16.7 (at most 0.1).
// - TimedOut: ratio 1, its second repetition failed while it went on (a wait that timed out).
// - SetUpFails: skipped with an error before its loop in every repetition.
// - Crashes: ratio 1; with FYRNE_BENCH_FIXTURE_CRASH set the program aborts in its second
//   repetition. AfterCrash: ratio 1.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Target.h"

namespace {

using fyrne::bench::atMost;
using fyrne::bench::checkTarget;

void Meets(benchmark::State& state) {
  for (auto _ : state) {
  }
  checkTarget(state, atMost("ratio", 2), 1);
}

// Each benchmark runs once a repetition (its iterations are fixed), so its calls count them.
void MissesFirst(benchmark::State& state) {
  static int repetition = 0;
  ++repetition;
  for (auto _ : state) {
  }
  checkTarget(state, atMost("ratio", 2), repetition == 1 ? 3 : 1);
}

void Misses(benchmark::State& state) {
  for (auto _ : state) {
  }
  checkTarget(state, atMost("ratio", 2), 3);
}

void Impossible(benchmark::State& state) {
  for (auto _ : state) {
  }
  checkTarget(state, atMost("frame_cost_ratio", 0.1), -16.7);
}

void TimedOut(benchmark::State& state) {
  static int repetition = 0;
  ++repetition;
  for (auto _ : state) {
    if (repetition == 2) {
      fyrne::bench::failRun(state, "no frame came within 10 s");
    }
  }
  checkTarget(state, atMost("ratio", 2), 1);
}

void SetUpFails(benchmark::State& state) {
  state.SkipWithError("the window did not open");
}

void Crashes(benchmark::State& state) {
  static int repetition = 0;
  ++repetition;
  for (auto _ : state) {
    if (repetition == 2 && std::getenv("FYRNE_BENCH_FIXTURE_CRASH") != nullptr) {
      std::abort();
    }
  }
  checkTarget(state, atMost("ratio", 2), 1);
}

void AfterCrash(benchmark::State& state) {
  for (auto _ : state) {
  }
  checkTarget(state, atMost("ratio", 2), 1);
}

}  // namespace

BENCHMARK(Meets)->Iterations(1);
BENCHMARK(MissesFirst)->Iterations(1);
BENCHMARK(Misses)->Iterations(1);
BENCHMARK(Impossible)->Iterations(1);
BENCHMARK(TimedOut)->Iterations(1);
BENCHMARK(SetUpFails)->Iterations(1);
BENCHMARK(Crashes)->Iterations(1);
BENCHMARK(AfterCrash)->Iterations(1);
