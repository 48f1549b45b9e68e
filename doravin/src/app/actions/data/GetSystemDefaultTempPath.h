#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The system default temporary folder; invalid when unknown.
struct GetSystemDefaultTempPath {
  fyrne::Path operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
