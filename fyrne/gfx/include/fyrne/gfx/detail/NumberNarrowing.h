#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace fyrne::gfx::detail {

// A number as an integer of type I, toward zero (1.9 gives 1, -1.9 gives -1). A plain cast is
// undefined for NaN and out-of-range values; here NaN gives 0 and a value beyond the range the
// nearest end of it (a negative value gives 0 for an unsigned type).
template <std::integral I>
I toIntegerTowardZero(double value) noexcept {
  // kEnd is the power of two just past the largest value (the largest value of a 64-bit type
  // rounds up to it as a double). A value above kLowest - 1 truncates into the range; for the
  // 64-bit signed type kLowest - 1 rounds to kLowest, which maps to kLowest either way.
  constexpr double kLowest = static_cast<double>(std::numeric_limits<I>::lowest());
  constexpr double kEnd = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= kEnd) {
    return std::numeric_limits<I>::max();
  }
  if (value <= kLowest - 1.0) {
    return std::numeric_limits<I>::lowest();
  }
  return static_cast<I>(value);
}

inline int toInt32TowardZero(double value) noexcept { return toIntegerTowardZero<int>(value); }

// A double as the nearest float; beyond the float range, an infinity of the same sign.
inline float toFloat(double value) noexcept {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax || value < -kMax) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

// A double as the nearest float; beyond the float range, the nearest end of it, as the integers
// above take theirs (an infinity read from a document would be written back as null).
inline float toFloatWithinRange(double value) noexcept {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax || value < -kMax) {
    return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  return static_cast<float>(value);
}

}  // namespace fyrne::gfx::detail
