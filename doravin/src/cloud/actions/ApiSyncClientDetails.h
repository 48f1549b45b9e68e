#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// Fetches the client details (latest version, mandatory update, change logs) onto the data-root
// entity.
struct ApiSyncClientDetails {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
