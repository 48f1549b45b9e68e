#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An input's value changed. (bubbles, cancelable)
struct ValueChangeEvent : GuiEvent {};

}  // namespace fyrne::gui::events
