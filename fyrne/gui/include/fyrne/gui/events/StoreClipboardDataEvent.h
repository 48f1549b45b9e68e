#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// Content to place on the clipboard. (bubbles, not cancelable)
struct StoreClipboardDataEvent : GuiEvent {
  // The content to place on the clipboard.
  Any data;
};

}  // namespace fyrne::gui::events
