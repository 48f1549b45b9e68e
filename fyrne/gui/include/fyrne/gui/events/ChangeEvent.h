#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A text editor committed its text. (bubbles, cancelable)
struct ChangeEvent : GuiEvent {};

}  // namespace fyrne::gui::events
