#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A modal element was shown; sent to the root. (target only, not cancelable)
struct ModalElementAppendedEvent : GuiEvent {
  // The element shown as modal.
  Element modalElement;
};

}  // namespace fyrne::gui::events
