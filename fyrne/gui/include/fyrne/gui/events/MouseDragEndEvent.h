#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A drag ended. (target only, not cancelable)
struct MouseDragEndEvent : GuiEvent {
  gfx::Vector2<float> pos;
  gfx::Vector2<float> offset;
  KeyModifierState mods;
  MouseDragMode mode{};
  DragData data;
  bool wasCanceled = false;
};

}  // namespace fyrne::gui::events
