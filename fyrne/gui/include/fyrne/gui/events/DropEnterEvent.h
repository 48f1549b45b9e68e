#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A drop from outside the application begins. (bubbles, cancelable)
struct DropEnterEvent : GuiEvent {
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui::events
