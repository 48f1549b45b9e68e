#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Brings the installed, update-available and folder-missing tags of the context's product up to
// date.
struct UpdateLocalProductTags {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
