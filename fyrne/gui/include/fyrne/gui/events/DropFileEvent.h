#pragma once

#include <fyrne/Path.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A file dropped onto a window; also delivered to the handlers of the system's event manager. (bubbles, cancelable)
struct DropFileEvent : GuiEvent {
  Path path;
  gfx::Vector2<float> pos;
};

}  // namespace fyrne::gui::events
