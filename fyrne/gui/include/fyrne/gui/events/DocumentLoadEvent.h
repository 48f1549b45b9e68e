#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A document's element tree is built; sent to the tree root. (target only, not cancelable)
struct DocumentLoadEvent : GuiEvent {};

}  // namespace fyrne::gui::events
