#pragma once

#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Hands `url` to the platform's handler for it, normally the web browser. Fails with
// "Failed to open URL: " followed by the platform's reason. Registered as "OpenUrl", allowed on
// a worker thread.
struct OpenUrl {
  std::string url;

  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
