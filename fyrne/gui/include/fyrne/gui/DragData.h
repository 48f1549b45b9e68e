#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::gui {

// The payload of the mouse-drag events: the element the drag began on; empty by default. The
// DOM fills it when it starts a drag.
struct DragData {
  Element source;
};

}  // namespace fyrne::gui
