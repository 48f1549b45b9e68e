#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The element entered the focus chain. (target only, not cancelable)
struct FocusInEvent : GuiEvent {};

}  // namespace fyrne::gui::events
