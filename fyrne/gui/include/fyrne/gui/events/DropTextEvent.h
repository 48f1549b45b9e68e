#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>
#include <string>

namespace fyrne::gui::events {

// Text dropped from outside. (bubbles, cancelable)
struct DropTextEvent : GuiEvent {
  std::string text;
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui::events
