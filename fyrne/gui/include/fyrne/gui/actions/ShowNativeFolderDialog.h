#pragma once

#include <optional>
#include <string>

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Shows the platform's folder dialog on the main thread and waits for it: the chosen folder,
// an empty Path when the user cancels, the platform's text when the dialog fails. It opens at
// `initialPath` only when that is an existing folder. Shares ShowNativeFileDialog's limit of
// one dialog. Registered as "ShowNativeFolderDialog"; main thread.
struct ShowNativeFolderDialog {
  std::optional<std::string> title;
  std::optional<Path> initialPath;
  std::optional<std::string> acceptButtonText;
  std::optional<std::string> cancelButtonText;

  Result<Path> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
