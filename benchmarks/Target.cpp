#include "Target.h"

#include <fmt/format.h>

#include <string>

#include "SmokeRun.h"

namespace fyrne::bench {

bool checkTarget(benchmark::State& state, const Target& target, double value) {
  if (state.error_occurred()) {
    return false;
  }
  const bool atMost = target.kind == Target::Kind::kAtMost;
  state.counters[target.figure] = value;
  state.counters[atMost ? "target_max" : "target_min"] = target.bound;
  // A benchmark that judges several figures names each one's bound as well ("<figure>_max").
  state.counters[fmt::format("{}_{}", target.figure, atMost ? "max" : "min")] = target.bound;
  if (target.meets(value) || smokeRun()) {
    return true;
  }
  const std::string failure =
      fmt::format("{} {:.4g} misses its target: {} {:.4g}", target.figure, value, atMost ? "at most" : "at least", target.bound);
  state.SkipWithError(failure.c_str());
  return false;
}

}  // namespace fyrne::bench
