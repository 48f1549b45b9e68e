#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The element left the focus chain. (target only, not cancelable)
struct FocusOutEvent : GuiEvent {};

}  // namespace fyrne::gui::events
