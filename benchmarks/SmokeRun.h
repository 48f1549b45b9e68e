#pragma once

#include <benchmark/benchmark.h>

namespace fyrne::bench {

// True in CI's smoke run (FYRNE_BENCH_SMOKE set, not "0"): every benchmark once, one iteration
// at its smallest size (benchmarks/smoke.py), to show that it still runs and that its own checks
// of what it measured hold. Figures there say nothing (a loaded machine, one iteration), so
// targets are reported but not judged.
bool smokeRun() noexcept;

// The iteration count a benchmark registers: `count`, or 1 in a smoke run.
benchmark::IterationCount iterations(benchmark::IterationCount count) noexcept;

}  // namespace fyrne::bench
