#pragma once

#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A key went up. (bubbles, cancelable)
struct KeyUpEvent : GuiEvent {
  KeyCode keyCode{};
  KeyModifierState mods;
};

}  // namespace fyrne::gui::events
