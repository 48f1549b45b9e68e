#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>

namespace fyrne::gui::events {

// The part every GUI event begins with; a pointer to an event is also a pointer to this part.
// The element dispatch sets these members on the copy the listeners see.
struct GuiEvent {
  // The element whose listeners are running; invalid outside a dispatch.
  Element current;
  // The element the event was dispatched on.
  Element target;
  EventPhase phase = EventPhase::kNone;
  // The running dispatch's handled flag for events that can be handled, null otherwise. A
  // listener that handles the event sets the bool through it; the dispatch then ends once the
  // listener's list has run.
  bool* handledFlag = nullptr;
};

}  // namespace fyrne::gui::events
