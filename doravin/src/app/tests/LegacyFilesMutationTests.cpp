// The readers of the earlier application's files over damaged copies of valid files: no input
// crashes them, breaks their rules or keeps them busy.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "support/AppTypesFixture.h"
#include "support/LegacyFileChecks.h"
#include "support/LegacyFileMutator.h"
#include "support/TimeScale.h"

namespace qeth::app::testing {
namespace {

constexpr int kInputsPerReader = 50000;
// Far above what one small input takes; reached only by a reader that loops or recurses away.
// Stretched by the time scale in instrumented builds, which run several times slower.
constexpr double kCpuMillisecondsPerInput = 100.0;

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class LegacyFilesMutationTest : public AppTypesTest {
protected:
  // Runs `check` over the seeds and the mutated inputs; fails on the slowest input above the bound.
  static void run(LegacyFileMutator::Kind kind, const char* folder,
                  const std::function<void(std::span<const std::uint8_t>)>& check) {
    LegacyFileMutator mutator(kind, std::filesystem::path(QETH_LEGACY_SEEDS) / folder, 0x5EED);
    ASSERT_GE(mutator.seeds().size(), 2u);
    double slowest = 0;
    std::string slowestInput;
    for (int i = 0; i < kInputsPerReader; ++i) {
      const std::string input = i < static_cast<int>(mutator.seeds().size()) ? mutator.seeds()[static_cast<std::size_t>(i)]
                                                                              : mutator.next();
      const double start = threadCpuMilliseconds();
      check(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
      const double spent = threadCpuMilliseconds() - start;
      if (spent > slowest) {
        slowest = spent;
        slowestInput = input;
      }
    }
    EXPECT_LT(slowest, kCpuMillisecondsPerInput * fyrne::testing::timeScale()) << "slowest input of " << slowestInput.size() << " bytes";
  }
};

TEST_F(LegacyFilesMutationTest, SettingsReaderStandsUpToDamagedFiles) {
  run(LegacyFileMutator::Kind::kSettings, "settings", &legacy_checks::checkSettings);
}

TEST_F(LegacyFilesMutationTest, ProductsCacheReaderStandsUpToDamagedFiles) {
  run(LegacyFileMutator::Kind::kProductsCache, "products_cache", &legacy_checks::checkProductsCache);
}

}  // namespace
}  // namespace qeth::app::testing
