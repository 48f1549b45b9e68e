#pragma once

#include <fyrne/Any.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Content to paste. (bubbles, cancelable)
struct PasteClipboardDataEvent : GuiEvent {
  // The content to paste.
  Any data;
  gfx::Vector2<float> mousePos;
  KeyModifierState keyMods;
};

}  // namespace fyrne::gui::events
