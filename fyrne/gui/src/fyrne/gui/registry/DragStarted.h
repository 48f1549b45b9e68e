#pragma once

#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/events/GuiEvent.h"

namespace fyrne::gui::detail {

// Sent by the DOM to the document root when a drag begins, so that the window can capture the
// pointer; it stays at its target and cannot be handled. So far only the record; the DOM's drag
// handling sends it.
struct DragStarted : events::GuiEvent {
  MouseDragMode mode{};
};

}  // namespace fyrne::gui::detail
