#pragma once

#include "fyrne/Path.h"

namespace fyrne::gui::events {

// A file dropped onto a window, delivered to the handlers of the system's event manager.
struct DropFileEvent {
  Path path;
};

}  // namespace fyrne::gui::events
