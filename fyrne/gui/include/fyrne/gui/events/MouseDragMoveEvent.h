#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// The pointer moved during a drag. (target only, cancelable) Registered as "MouseDragEvent".
struct MouseDragMoveEvent : GuiEvent {
  gfx::Vector2<float> pos;
  gfx::Vector2<float> delta;
  gfx::Vector2<float> offset;
  KeyModifierState mods;
  MouseDragMode mode{};
  DragData data;
};

}  // namespace fyrne::gui::events
