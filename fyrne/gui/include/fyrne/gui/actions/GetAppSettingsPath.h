#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// The application's per-user settings folder, absolute: the folder of the user data files, the
// extraction protocols and the logs. An invalid Path when there is none. Registered as
// "GetAppSettingsPath", allowed on a worker thread.
struct GetAppSettingsPath {
  Path operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
