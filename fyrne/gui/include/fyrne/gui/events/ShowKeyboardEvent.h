#pragma once

#include <fyrne/gfx/Rect.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Starts or stops text input. (bubbles, not cancelable)
struct ShowKeyboardEvent : GuiEvent {
  // Start (true) or stop (false) text input.
  bool show = true;
  // The text input area in window coordinates.
  gfx::Rect<float> area;
  // `area` and `caretOffset` are set.
  bool hasArea = false;
  // The caret's horizontal offset within the area.
  float caretOffset = 0.0F;
};

}  // namespace fyrne::gui::events
