#pragma once

#include "fyrne/Error.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// A partner of the user has not completed its catalog sync: the merge waits for it.
inline constexpr fyrne::ErrorCode kPartnerNotSynchronized{"Partner not synchronized"};

// Syncs the catalog of the user's account; fails with kPartnerNotSynchronized while a partner's
// catalog is incomplete.
struct DoSyncUserCatalog {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
