#pragma once

namespace fyrne::bench {

// Runs the benchmarks the command line selects, as Google Benchmark's own main does; the
// program's exit status: 1 when an argument was not understood, no benchmark matched, or any
// run of a benchmark failed (a missed target or an impossible figure, Target.h; a failed check of
// its own: failRun or SkipWithError), else 0.
int runBenchmarks(int argc, char** argv);

}  // namespace fyrne::bench
