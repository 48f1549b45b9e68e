#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Copies the window states of "gui.fconf" in the settings folder (at most 16 MiB) into the
// action's storage as new root-level entities. A name the storage or an earlier state of the
// file holds already is skipped with a warning. A failure leaves the storage unchanged.
// Registered as "LoadGuiConfig", allowed on a worker thread.
struct LoadGuiConfig {
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
