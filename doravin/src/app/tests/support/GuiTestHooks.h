#pragma once

#include <string>
#include <vector>

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne {
class System;
}
namespace fyrne::gui {
class GuiModule;
}

namespace qeth::app::testing {

// The application's tests run on the real module "gui", on the GUI tests' headless back end
// (no windows). These controls stand over it: a URL opener, in place for the rest of the
// process, that records and fails what OpenUrl hands it (no browser starts), and a hook on
// GetAppSettingsPath that answers the test's settings folder. The controls are process-wide;
// loading the module into a System resets them.
class GuiTestHooks {
public:
  // Loads the GUI module into `system` (not started) unless it is there, with the hook.
  static fyrne::Result<fyrne::gui::GuiModule*> load(fyrne::System& system);

  // The folder that GetAppSettingsPath answers; an invalid Path (the default) for none, so that
  // no test reaches the user's real settings folder unless it asks to.
  static void setAppSettingsPath(fyrne::Path path);
  // Lets GetAppSettingsPath answer the folder it computes from the environment.
  static void useComputedAppSettingsPath();
  // Makes OpenUrl fail with "Failed to open URL: " followed by `reason`; an empty reason lets
  // it succeed again.
  static void failOpenUrl(std::string reason);
  // The addresses OpenUrl handed to the URL opener, in order, failed ones included.
  static std::vector<std::string> openedUrls();
  static void resetHooks();
};

}  // namespace qeth::app::testing
