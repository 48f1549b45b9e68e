#pragma once

#include "fyrne/gui/Element.h"

namespace fyrne::gui::detail {

// Sent inside the DOM when a drag ends: the element the drag began on and the element it was
// dropped on. So far only the record; the DOM's drag handling fills it.
struct DragEnded {
  Element source;
  Element target;
};

}  // namespace fyrne::gui::detail
