#pragma once

#include <chrono>
#include <cstdlib>

namespace fyrne::testing {

// How many times longer the tests wait before they give up: FYRNE_TEST_TIME_SCALE from the
// environment (CTest sets it from the build's FYRNE_TEST_TIME_SCALE, which tools/sanitize.sh
// raises, as instrumented code runs several times slower), 1 when unset. Read once.
inline int timeScale() {
  static const int scale = [] {
    const char* text = std::getenv("FYRNE_TEST_TIME_SCALE");
    const int value = text != nullptr ? std::atoi(text) : 1;
    return value > 1 ? value : 1;
  }();
  return scale;
}

// A limit that only ends a wait which would otherwise hang or fail, stretched by timeScale().
// Not for delays that shape what a test does.
template <typename Rep, typename Period>
std::chrono::duration<Rep, Period> scaledLimit(std::chrono::duration<Rep, Period> limit) {
  return limit * timeScale();
}

}  // namespace fyrne::testing
