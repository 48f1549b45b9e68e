#pragma once

#include <optional>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gui {

// How a new window is made.
struct WindowOptions {
  std::optional<gfx::Vector2<int>> position;  // none lets the system place the window
  gfx::Vector2<int> size;                     // client size
  bool resizable = false;
  gfx::Vector2<int> minSize;  // (0, 0): no minimum
  gfx::Vector2<int> maxSize;  // (0, 0): no maximum
  bool restoreState = false;  // take size and position from the window's saved WindowState
};

}  // namespace fyrne::gui
