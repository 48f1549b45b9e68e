#pragma once

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// A rectangle as its top-left corner and its extent: the right edge is xy.x + wh.x, the bottom
// edge xy.y + wh.y. A negative extent is kept as it is. Registered as "RectF" and "RectI".
template <typename T>
struct Rect {
  Vector2<T> xy;
  Vector2<T> wh;

  // Exact comparison of x, y, w and h.
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace fyrne::gfx
