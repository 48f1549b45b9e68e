#pragma once

#include <cstdint>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element's state changed. (target only, not cancelable)
struct ElementStateChangeEvent : GuiEvent {
  // The element state the DOM reports.
  std::uint32_t state = 0;
};

}  // namespace fyrne::gui::events
