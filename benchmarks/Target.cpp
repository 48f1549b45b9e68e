#include "Target.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "SmokeRun.h"

namespace fyrne::bench {

void failRun(benchmark::State& state, std::string_view reason) {
  benchmark::Counter& failed = state.counters[kFailedCounter];
  if (failed.value == 0) {
    state.SetLabel(std::string(reason));
  }
  failed.value += 1;
}

bool checkFigure(benchmark::State& state, const char* figure, double value) {
  state.counters[figure] = value;
  if (std::isfinite(value) && value > 0) {
    return true;
  }
  failRun(state, fmt::format("{} {:.4g} is impossible (not above zero)", figure, value));
  return false;
}

bool checkTarget(benchmark::State& state, const Target& target, double value) {
  if (state.error_occurred()) {
    return false;
  }
  const bool atMost = target.kind == Target::Kind::kAtMost;
  state.counters[atMost ? "target_max" : "target_min"] = target.bound;
  // A benchmark that judges several figures names each one's bound as well ("<figure>_max").
  state.counters[fmt::format("{}_{}", target.figure, atMost ? "max" : "min")] = target.bound;
  // Every run that judges a target says whether it failed, so the counter's statistics over
  // repetitions count the failed ones.
  state.counters.try_emplace(kFailedCounter, 0.0);
  if (!checkFigure(state, target.figure, value)) {
    return false;
  }
  if (target.meets(value) || smokeRun()) {
    return true;
  }
  failRun(state, fmt::format("{} {:.4g} misses its target: {} {:.4g}", target.figure, value, atMost ? "at most" : "at least",
                             target.bound));
  return false;
}

}  // namespace fyrne::bench
