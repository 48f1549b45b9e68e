#pragma once

#include <optional>
#include <string>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::cloud::actions {

// Reads of the Partner component of the action's entity for the actions that run on a partner
// entity. Without a readable value (no storage, no Partner component) the first two fail with
// the InternalError of severity 3 "Action must be called on partner entity".
fyrne::Result<long long> readPartnerId(const fyrne::ActionContext& context);
fyrne::Result<std::string> readPartnerAlias(const fyrne::ActionContext& context);
// The partner's own redirect address; none when it has none or it cannot be read.
std::optional<std::string> readPartnerRedirectUrl(const fyrne::ActionContext& context);

}  // namespace qeth::cloud::actions
