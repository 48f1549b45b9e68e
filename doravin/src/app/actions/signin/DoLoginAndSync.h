#pragma once

#include <optional>
#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Signs in (with an authorisation code when given) and syncs the catalog.
struct DoLoginAndSync {
  std::optional<std::string> authCode;
  std::optional<std::string> referrerId;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<DoLoginAndSync>& t);
};

}  // namespace qeth::app::actions
