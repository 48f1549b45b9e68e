#pragma once

#include <fyrne/Error.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element's resource failed to load. (bubbles, cancelable)
struct ResourceLoadErrorEvent : GuiEvent {
  // Why the resource failed.
  Error error = Error("Unknown error");
};

}  // namespace fyrne::gui::events
