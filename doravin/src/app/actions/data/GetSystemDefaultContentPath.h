#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The system default content folder: the user's Documents folder; invalid when unknown.
struct GetSystemDefaultContentPath {
  fyrne::Path operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
