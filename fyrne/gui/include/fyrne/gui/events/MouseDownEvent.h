#pragma once

#include <cstdint>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A mouse button went down. (bubbles, cancelable)
struct MouseDownEvent : GuiEvent {
  MouseButton button{};
  gfx::Vector2<float> pos;
  KeyModifierState mods;
  // Presses of one click sequence, from 0.
  std::int32_t clickCount = 0;
};

}  // namespace fyrne::gui::events
