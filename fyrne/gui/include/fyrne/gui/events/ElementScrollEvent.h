#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element scrolled. (target only, not cancelable)
struct ElementScrollEvent : GuiEvent {
  // The new scroll offset of the children.
  gfx::Vector2<float> childOffset;
};

}  // namespace fyrne::gui::events
