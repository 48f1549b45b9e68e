#pragma once

#include <fyrne/gfx/Vector2.h>

#include <cstdint>

namespace fyrne::gui {

// One touch of the touch events: the platform's finger id and its position in window
// coordinates.
struct TouchPoint {
  std::uint64_t id = 0;
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui
