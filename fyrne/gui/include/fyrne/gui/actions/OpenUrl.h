#pragma once

#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// Hands `url` to the platform's handler for it (the URL opener, normally the web browser or the
// file manager): "http", "https" and "mailto" addresses, and "file" addresses of existing
// folders. Others fail before the opener runs with "Failed to open URL: " and why: "unsupported
// scheme", "no such folder", "a link, not a folder" (a link is never followed) or "not a
// folder" (also for another host, a broken escape or a backslash in the path, which the
// platform reads as part of a name); the opener's failure with "Failed to open URL: " followed by its reason. Registered
// as "OpenUrl", allowed on a worker thread.
struct OpenUrl {
  std::string url;

  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
