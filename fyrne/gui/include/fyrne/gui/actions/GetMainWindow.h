#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/gui/Window.h"

namespace fyrne::gui::actions {

// The GUI module's main window (the empty Window before there is one); "Module not available"
// without a loaded GUI module. Never makes a window. Registered as "GetMainWindow"; main thread.
struct GetMainWindow {
  Result<Window> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
