#pragma once

#include <cmath>
#include <type_traits>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// A rectangle as its top-left corner and its extent: the right edge is xy.x + wh.x, the bottom
// edge xy.y + wh.y. A negative extent is kept as it is. Registered as "RectF" and "RectI".
template <typename T>
struct Rect {
  Vector2<T> xy;
  Vector2<T> wh;

  // The rectangle with each edge (not the extent) rounded to the nearest multiple of step,
  // halves away from zero; a step of 0 or less gives it back unchanged.
  Rect snapToGrid(double step) const
    requires std::is_same_v<T, float>
  {
    float left = xy.x;
    float top = xy.y;
    float right = xy.x + wh.x;
    float bottom = xy.y + wh.y;
    if (step > 0) {
      const auto snap = [step](float v) { return static_cast<float>(std::round(v / step) * step); };
      left = snap(left);
      top = snap(top);
      right = snap(right);
      bottom = snap(bottom);
    }
    return {{left, top}, {right - left, bottom - top}};
  }

  // Exact comparison of x, y, w and h.
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace fyrne::gfx
