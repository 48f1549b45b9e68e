#pragma once

#include <fyrne/gfx/Rect.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <optional>

namespace fyrne::gui::events {

// Starts or stops text input. (bubbles, not cancelable)
struct ShowKeyboardEvent : GuiEvent {
  // Start (true) or stop (false) text input.
  bool show = true;
  // The text input area in window coordinates; none leaves the platform's area as it is.
  std::optional<gfx::Rect<float>> inputArea;
  // The caret's horizontal offset within the input area.
  float cursor = 0.0F;
};

}  // namespace fyrne::gui::events
