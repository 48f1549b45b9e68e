#pragma once

#include <fyrne/gui/events/GuiEvent.h>

namespace fyrne::gui::events {

// A table's header changed. (target only, not cancelable)
struct TableHeaderChangeEvent : GuiEvent {};

}  // namespace fyrne::gui::events
