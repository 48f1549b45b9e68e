#pragma once

#include <fyrne/Array.h>
#include <fyrne/gui/TouchPoint.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Touches ended. (bubbles, not cancelable)
struct TouchesEndedEvent : GuiEvent {
  Array<TouchPoint> touches;
};

}  // namespace fyrne::gui::events
