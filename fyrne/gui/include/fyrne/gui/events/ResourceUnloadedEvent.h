#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element's resource was unloaded. (bubbles, cancelable)
struct ResourceUnloadedEvent : GuiEvent {};

}  // namespace fyrne::gui::events
