#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// Mirrors the cloud's partner list into partner entities under the data-root entity.
struct ApiSyncPartners {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
