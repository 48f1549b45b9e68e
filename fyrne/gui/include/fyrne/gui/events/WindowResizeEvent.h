#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A window was resized or its display scale changed. (target only, not cancelable)
struct WindowResizeEvent : GuiEvent {
  // The window size.
  gfx::Vector2<float> size;
  // The platform's scale for the window.
  float displayScale = 1.0F;
  // The window's own scale factor, 0.1 to 4.
  float scale = 1.0F;
};

}  // namespace fyrne::gui::events
