#pragma once

#include <cstdint>
#include <fyrne/gui/events/GuiEvent.h>
#include <string>

namespace fyrne::gui::events {

// Text typed. (bubbles, cancelable)
struct TextInputEvent : GuiEvent {
  // The typed text.
  std::string text;
  // When not 0, the editor first selects that many characters from the caret on.
  std::int32_t replaceLength = 0;
};

}  // namespace fyrne::gui::events
