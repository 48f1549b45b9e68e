#pragma once

#include <fyrne/gfx/Vector2.h>

namespace fyrne::gui::detail {

// A pending scroll of a scrollable element, from its first scroll request on. The DOM's scroll
// pass moves `current` toward `target` while `animated` and applies it to the scroll offset.
struct ScrollUpdaterState {
  gfx::Vector2<float> current{};
  gfx::Vector2<float> target{};
  bool animated = false;
};

}  // namespace fyrne::gui::detail
