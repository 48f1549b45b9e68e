#pragma once

#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A key went down. (bubbles, cancelable)
struct KeyDownEvent : GuiEvent {
  KeyCode keyCode{};
  KeyModifierState mods;
};

}  // namespace fyrne::gui::events
