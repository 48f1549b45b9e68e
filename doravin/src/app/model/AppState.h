#pragma once

#include "app/model/AppStatus.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The application's current state on the data root; never saved.
struct AppState {
  AppStatus status = AppStatus::kStartup;
};

// Registers "AppState".
void registerAppState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
