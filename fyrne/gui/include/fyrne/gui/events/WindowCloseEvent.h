#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The platform asks to close a window. (bubbles, cancelable)
struct WindowCloseEvent : GuiEvent {};

}  // namespace fyrne::gui::events
