#include <gtest/gtest.h>

#include "fyrne/audio/detail/KernelTables.h"
#include "MainStart.h"

// The audio tests' main: it first looks at the kernel tables, which nothing may have filled
// before main, then runs the tests.

namespace fyrne::audio::test {
namespace {

bool g_lowPassTableFilledAtMainStart = false;

}  // namespace

bool lowPassTableFilledAtMainStart() noexcept {
  return g_lowPassTableFilledAtMainStart;
}

}  // namespace fyrne::audio::test

int main(int argc, char** argv) {
  // Row 1023 passes nearly everything: its centre tap is close to 1 once filled.
  fyrne::audio::test::g_lowPassTableFilledAtMainStart =
      fyrne::audio::detail::lowPassKernelTable[fyrne::audio::detail::kLowPassRows - 1][16] > 0.99f;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
