#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The folder of the log files: "logs" in the application settings folder; invalid when the
// settings folder is.
struct GetLogPath {
  fyrne::Path operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
