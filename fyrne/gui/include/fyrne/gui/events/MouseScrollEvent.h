#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The wheel turned. (bubbles, cancelable)
struct MouseScrollEvent : GuiEvent {
  gfx::Vector2<float> pos;
  // Wheel distance; vertical positive towards the user.
  gfx::Vector2<float> delta;
  KeyModifierState mods;
};

}  // namespace fyrne::gui::events
