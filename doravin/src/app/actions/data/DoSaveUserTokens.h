#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Writes the sign-in tokens into the user data file and nothing else: the rest of the file stays
// as the last save left it. Runs in every status, also while the user data is still being made
// (the start-up's sign-in and sync), since the sign-in server takes each refresh token once.
struct DoSaveUserTokens {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
