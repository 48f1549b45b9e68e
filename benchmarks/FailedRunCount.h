#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace fyrne::bench {

// The console's report that also counts the runs that failed (SkipWithError: a missed target or
// a check of the benchmark's own), so that a program can exit non-zero when any did.
class FailedRunCount : public benchmark::ConsoleReporter {
public:
  // Counters as name=value, as Google Benchmark's own main prints them.
  FailedRunCount() : ConsoleReporter(OO_Color) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        ++m_failed;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  int failed() const noexcept { return m_failed; }

private:
  int m_failed = 0;
};

// Runs the benchmarks the command line selects; 1 when an argument was not understood or any
// benchmark failed, else 0.
inline int runBenchmarksCountingFailures(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  FailedRunCount reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() > 0 ? 1 : 0;
}

}  // namespace fyrne::bench
