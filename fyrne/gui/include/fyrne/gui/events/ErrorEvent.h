#pragma once

#include <fyrne/Error.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An error reported to elements. (bubbles, cancelable)
struct ErrorEvent : GuiEvent {
  Error error = Error("Unknown error");
};

}  // namespace fyrne::gui::events
