#pragma once

#include <fyrne/Array.h>
#include <fyrne/gui/TouchPoint.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Touches were cancelled. (bubbles, not cancelable)
struct TouchesCancelledEvent : GuiEvent {
  Array<TouchPoint> touches;
};

}  // namespace fyrne::gui::events
