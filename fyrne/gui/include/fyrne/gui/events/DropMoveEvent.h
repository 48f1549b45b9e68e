#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The position of a drop from outside changed. (bubbles, cancelable)
struct DropMoveEvent : GuiEvent {
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui::events
