#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A modal layer was removed; sent to the root. (target only, not cancelable)
struct ModalElementRemovedEvent : GuiEvent {
  Element modalElement;
};

}  // namespace fyrne::gui::events
