#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The second click of a double click. (bubbles, cancelable)
struct MouseDoubleClickEvent : GuiEvent {
  MouseButton button{};
  gfx::Vector2<float> pos;
  KeyModifierState mods;
};

}  // namespace fyrne::gui::events
