#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Text is being composed. (bubbles, not cancelable)
struct TextCompositionEvent : GuiEvent {
  // Length of the text being composed, from the caret.
  unsigned long long length = 0;
};

}  // namespace fyrne::gui::events
