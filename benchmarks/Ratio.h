#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace fyrne::bench {

// Times our work and the baseline's side by side in every iteration, so both see the same
// machine load. The benchmark's own time is ours (manual time); the counters give the
// baseline's time per iteration and the ratio ours / baseline. Benchmarks using it must be
// registered with ->UseManualTime().
class RatioTimer {
public:
  explicit RatioTimer(benchmark::State& state) : m_state(state) {}
  RatioTimer(const RatioTimer&) = delete;
  RatioTimer& operator=(const RatioTimer&) = delete;

  ~RatioTimer() {
    const double iterations = static_cast<double>(m_state.iterations());
    if (iterations > 0 && m_baseline > 0) {
      m_state.counters["baseline_s"] = benchmark::Counter(m_baseline / iterations);
      m_state.counters["ratio"] = benchmark::Counter(ratio());
    }
  }

  // Runs `ours` and `baseline` once each and sets the iteration's time to ours.
  template <typename Ours, typename Baseline>
  void run(Ours&& ours, Baseline&& baseline) {
    const double oursTime = time(ours);
    record(oursTime, time(baseline));
  }

  // Adds one iteration's times measured by the caller (when untimed steps lie between the two
  // sides) and sets the iteration's time to ours.
  void record(double oursTime, double baselineTime) {
    m_ours += oursTime;
    m_baseline += baselineTime;
    ++m_recorded;
    m_state.SetIterationTime(oursTime);
  }

  // Ours over the baseline so far; 0 before the first iteration.
  double ratio() const noexcept { return m_baseline > 0 ? m_ours / m_baseline : 0.0; }
  // Our mean time of an iteration in seconds so far; 0 before the first.
  double oursMean() const noexcept { return m_recorded > 0 ? m_ours / static_cast<double>(m_recorded) : 0.0; }

  template <typename Work>
  static double time(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

private:
  benchmark::State& m_state;
  double m_ours = 0;
  double m_baseline = 0;
  int m_recorded = 0;
};

}  // namespace fyrne::bench
