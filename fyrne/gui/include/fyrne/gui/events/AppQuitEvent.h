#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The application is asked to quit. (bubbles, cancelable)
struct AppQuitEvent : GuiEvent {
  // The quit is final: the host ends the application on it.
  bool isFinal = false;
};

}  // namespace fyrne::gui::events
