#pragma once

#include <cstdint>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/gui/Window.h"

namespace fyrne::gui::actions {

// Fails with "Debugger GUI not available": this build has no debugger window. Registered as
// "CreateDebuggerWindow"; main thread.
struct CreateDebuggerWindow {
  std::int32_t width = 800;  // not registered fields
  std::int32_t height = 480;

  Result<Window> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
