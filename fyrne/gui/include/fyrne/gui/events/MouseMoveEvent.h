#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The pointer moved. (bubbles, not cancelable)
struct MouseMoveEvent : GuiEvent {
  gfx::Vector2<float> pos;
  // Movement since the previous event.
  gfx::Vector2<float> delta;
};

}  // namespace fyrne::gui::events
