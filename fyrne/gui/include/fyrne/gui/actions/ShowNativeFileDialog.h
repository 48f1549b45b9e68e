#pragma once

#include <optional>
#include <string>

#include "fyrne/Array.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Shows the platform's open-file dialog (a save-file dialog with `saveDialog`) on the main
// thread and waits for it: the chosen paths in order, an empty array when the user cancels,
// the platform's text when the dialog fails. One native dialog at a time in the process.
// Registered as "ShowNativeFileDialog"; main thread.
struct ShowNativeFileDialog {
  std::optional<std::string> title;
  std::optional<Path> initialPath;  // the location the dialog opens at
  std::optional<std::string> filterDescription;  // the name of the one filter
  std::optional<std::string> filterExtensions;   // its pattern ("png;jpg"); no filter without it
  std::optional<std::string> acceptButtonText;
  std::optional<std::string> cancelButtonText;
  bool allowMultiSelect = false;
  bool saveDialog = false;  // not a registered field: only native callers ask for a save dialog

  Result<Array<Path>> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
