#pragma once

#include <cstdint>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element's state changed. (target only, not cancelable)
struct ElementStateChangeEvent : GuiEvent {
  // The bits ORed into the element's pending state change since the last delivery; 0 when only
  // interaction tags (hovered, pressed, focus, dragged, disabled) changed.
  std::uint32_t changeMask = 0;
};

}  // namespace fyrne::gui::events
