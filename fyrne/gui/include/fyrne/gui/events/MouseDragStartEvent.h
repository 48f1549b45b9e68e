#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A drag begins; the element whose listener handles it becomes the drag element. (bubbles, cancelable)
struct MouseDragStartEvent : GuiEvent {
  gfx::Vector2<float> pos;
  MouseButton button{};
  KeyModifierState mods;
  DragData data;
};

}  // namespace fyrne::gui::events
