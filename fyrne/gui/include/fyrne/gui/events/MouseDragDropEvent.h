#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A drag was dropped on an element. (bubbles, cancelable)
struct MouseDragDropEvent : GuiEvent {
  gfx::Vector2<float> pos;
  KeyModifierState mods;
  DragData data;
};

}  // namespace fyrne::gui::events
