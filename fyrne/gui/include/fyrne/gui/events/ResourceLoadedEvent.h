#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element's resource loaded. (bubbles, cancelable)
struct ResourceLoadedEvent : GuiEvent {};

}  // namespace fyrne::gui::events
