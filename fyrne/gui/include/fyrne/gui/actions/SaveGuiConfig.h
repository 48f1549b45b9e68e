#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Writes the root-level entities of the action's storage that carry a WindowState, with their
// components and children, to "gui.fconf" in the settings folder (GetAppSettingsPath): an
// indented JSON snapshot, the folder and the file readable by the user alone. A failed write
// keeps the previous file. Registered as "SaveGuiConfig", allowed on a worker thread.
struct SaveGuiConfig {
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
