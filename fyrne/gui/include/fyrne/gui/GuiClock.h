#pragma once

#include "fyrne/gui/detail/ReplaceableFunction.h"

namespace fyrne::gui {

// The clock of the GUI module's periodic work, in seconds of the steady clock. Tests put their
// own in place with a ScopedGuiClock, so that they can advance time without waiting.
struct GuiClock {
  static double fallback();
};

using GuiClockFunction = detail::ReplaceableFunction<double(), GuiClock>;
using ScopedGuiClock = GuiClockFunction::Scope;

inline double guiClockNow() { return GuiClockFunction::current()(); }

}  // namespace fyrne::gui
