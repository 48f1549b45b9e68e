#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A composition was cancelled. (bubbles, not cancelable)
struct TextCompositionCancelEvent : GuiEvent {};

}  // namespace fyrne::gui::events
