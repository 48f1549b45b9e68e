#pragma once

#include "fyrne/gui/Element.h"

namespace fyrne::gui::detail {

// Sent inside the DOM when a drag begins: the element the drag began on and the element under
// the pointer. So far only the record; the DOM's drag handling fills it.
struct DragStarted {
  Element source;
  Element target;
};

}  // namespace fyrne::gui::detail
