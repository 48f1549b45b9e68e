#pragma once

#include <cstdint>

namespace fyrne::gui {

// An angle in radians or degrees. Text forms: "1.5" (radians) and "90deg" (GuiValueText.h).
struct Angle {
  enum class Unit : std::uint32_t {
    kRadians = 0,
    kDegrees = 1,
  };

  float value = 0;
  Unit unit = Unit::kRadians;

  // The angle in radians.
  Angle toRad() const noexcept {
    if (unit == Unit::kRadians) {
      return *this;
    }
    return Angle{value * 0.017453292f, Unit::kRadians};
  }

  // Same unit and equal numbers (a NaN is never equal). Angles have no order.
  friend bool operator==(const Angle&, const Angle&) = default;
};

}  // namespace fyrne::gui
