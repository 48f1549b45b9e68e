#pragma once

#include <fyrne/gui/events/GuiEvent.h>

#include <cstdint>

namespace fyrne::gui::events {

// Text is being composed. (bubbles, not cancelable)
struct TextCompositionEvent : GuiEvent {
  // Length of the text being composed, from the caret.
  std::int32_t length = 0;
};

}  // namespace fyrne::gui::events
