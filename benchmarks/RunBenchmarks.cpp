#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Target.h"

namespace fyrne::bench {
namespace {

bool failed(const benchmark::BenchmarkReporter::Run& run) {
  const auto counter = run.counters.find(kFailedCounter);
  return run.error_occurred || (counter != run.counters.end() && counter->second.value > 0);
}

// Google Benchmark's own display reporter (chosen by --benchmark_format), counting the runs that
// failed on the way (the repetitions, not their statistics).
class CountingReporter final : public benchmark::BenchmarkReporter {
public:
  explicit CountingReporter(benchmark::BenchmarkReporter& display) : m_display(display) {}

  bool ReportContext(const Context& context) override { return m_display.ReportContext(context); }
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      m_failed += run.run_type == Run::RT_Iteration && failed(run) ? 1 : 0;
    }
    m_display.ReportRuns(reports);
  }
  void Finalize() override { m_display.Finalize(); }

  int failedRuns() const noexcept { return m_failed; }

private:
  benchmark::BenchmarkReporter& m_display;
  int m_failed = 0;
};

}  // namespace

int runBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  // The default reporter is the library's own, kept for the whole process.
  CountingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
  const std::size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.failedRuns() > 0) {
    std::fprintf(stderr, "%d benchmark run(s) failed\n", reporter.failedRuns());
    return 1;
  }
  return matched > 0 ? 0 : 1;
}

}  // namespace fyrne::bench
