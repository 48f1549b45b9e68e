#pragma once

#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// An element got a new size. (target only, not cancelable)
struct ElementResizeEvent : GuiEvent {
  // The element's new size.
  gfx::Vector2<float> size;
  // The overflow rectangle from the layout.
  gfx::Rect<float> overflow;
};

}  // namespace fyrne::gui::events
