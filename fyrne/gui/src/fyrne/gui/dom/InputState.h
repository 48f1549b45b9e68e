#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// What the DOM remembers between input calls: the pointer, the press and click sequence and
// the drag. Positions are window points.
struct InputState {
  gfx::Vector2<float> mousePos{-1.0f, -1.0f};  // negative: outside the window
  KeyModifierState keyMods;
  MouseButton pressedButton = MouseButton::kNone;
  gfx::Vector2<float> pressPos{};
  long long lastPressTime = 0;  // nanoseconds of the GUI clock
  int clickCount = 0;
  MouseButton lastClickButton = MouseButton::kNone;
  GuiEntity lastClickEnt = kNullEntity;
  // The pressed element until a drag starts or is refused.
  GuiEntity dragCandidateEnt = kNullEntity;
  // The dragged element (it may be an ancestor of the candidate that took the drag).
  GuiEntity dragTargetEnt = kNullEntity;
  MouseDragMode dragMode = MouseDragMode::kNone;
  gfx::Vector2<float> dragOffset{};

  bool dragging() const noexcept { return dragMode != MouseDragMode::kNone; }
  void forgetClick() noexcept {
    lastClickEnt = kNullEntity;
    lastClickButton = MouseButton::kNone;
  }
};

}  // namespace fyrne::gui::detail
