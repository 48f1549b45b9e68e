#include "SmokeRun.h"

#include <cstdlib>
#include <string_view>

namespace fyrne::bench {

bool smokeRun() noexcept {
  // Read once: benchmarks register their iteration counts before main.
  static const bool smoke = [] {
    const char* value = std::getenv("FYRNE_BENCH_SMOKE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
  }();
  return smoke;
}

benchmark::IterationCount iterations(benchmark::IterationCount count) noexcept { return smokeRun() ? 1 : count; }

}  // namespace fyrne::bench
