#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The pointer left a window or an element. (bubbles, not cancelable)
struct MouseLeaveEvent : GuiEvent {
  gfx::Vector2<float> pos;
  KeyModifierState mods;
};

}  // namespace fyrne::gui::events
