#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Asks the window to move the pointer. (bubbles, cancelable)
struct WarpMouseEvent : GuiEvent {
  // Where the window moves the pointer.
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui::events
