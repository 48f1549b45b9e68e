#pragma once

#include <cstdint>

namespace fyrne::gui {

// A length of the element layout: a number and what it counts. Only kPoints and kPercentage use
// the number; the other units are keywords of the layout. Text forms: "12", "50%", "stretch",
// "fit-content", "max-content", "auto", and the empty text for kUndefined (GuiValueText.h).
struct Length {
  enum class Unit : std::uint32_t {
    kPoints = 0,
    kPercentage = 1,
    kStretch = 2,
    kFitContent = 3,
    kMaxContent = 4,
    kAuto = 5,
    kUndefined = 6,
  };

  float value = 0;
  Unit unit = Unit::kUndefined;

  // The length in points: a length in points as it is, any other unit as a percentage of
  // `reference` (value × reference / 100).
  Length toPoints(float reference) const noexcept {
    if (unit == Unit::kPoints) {
      return *this;
    }
    return Length{value * reference * 0.01f, Unit::kPoints};
  }

  // Same unit and equal numbers (a NaN is never equal). Lengths have no order.
  friend bool operator==(const Length&, const Length&) = default;
};

}  // namespace fyrne::gui
