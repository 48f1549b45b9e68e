#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The element lost the focus. (target only, not cancelable)
struct BlurEvent : GuiEvent {};

}  // namespace fyrne::gui::events
