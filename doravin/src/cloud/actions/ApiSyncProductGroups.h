#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// Mirrors the product groups of the action's partner into its child entities.
struct ApiSyncProductGroups {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
