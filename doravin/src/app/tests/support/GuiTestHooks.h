#pragma once

#include <string>
#include <vector>

#include "fyrne/Module.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::testing {

// The module "gui" of the application's tests, until the GUI module exists: it registers the
// GUI records the application uses (AppStartEvent, DropFileEvent, OpenUrl, GetAppSettingsPath,
// GetUserHomePath) as the GUI module does, puts a URL opener in place for the rest of the
// process that records and fails what OpenUrl hands it (no browser starts), and puts the test's settings folder in place of the one
// GetAppSettingsPath computes, through the hooks below. The hooks are process-wide;
// constructing or destroying the module resets them.
class GuiStandInModule : public fyrne::Module<fyrne::StringId{"gui"}> {
public:
  GuiStandInModule();
  ~GuiStandInModule() override;

  static void bindTypes(fyrne::TypeDb& db);
  // Puts the test's folder in place of GetAppSettingsPath's answer.
  fyrne::Result<fyrne::Nothing> prepare() override;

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
