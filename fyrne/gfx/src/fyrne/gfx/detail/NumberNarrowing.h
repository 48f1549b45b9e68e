#pragma once

#include <cmath>
#include <limits>

namespace fyrne::gfx::detail {

// A number as a 32-bit integer, toward zero (1.9 gives 1, -1.9 gives -1). A plain cast is
// undefined for NaN and out-of-range values; here NaN gives 0 and a value beyond the range
// the nearest end of it.
inline int toInt32TowardZero(double value) noexcept {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483648.0) {
    return std::numeric_limits<int>::max();
  }
  if (value <= -2147483649.0) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

// A double as the nearest float; beyond the float range, an infinity of the same sign.
inline float toFloat(double value) noexcept {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax || value < -kMax) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

}  // namespace fyrne::gfx::detail
