#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The element gained the focus. (target only, not cancelable)
struct FocusEvent : GuiEvent {
  // The focus is to be shown.
  bool focusVisible = false;
};

}  // namespace fyrne::gui::events
