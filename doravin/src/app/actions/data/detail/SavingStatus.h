#pragma once

#include "app/model/AppStatus.h"

namespace qeth::app::actions::detail {

// Whether the application's data may be saved in this status: once it is loaded (offline or
// online) and while shutting down, never while starting, importing or failing.
inline bool allowsSaving(AppStatus status) {
  return status == AppStatus::kOffline || status == AppStatus::kOnline || status == AppStatus::kShutdown;
}

}  // namespace qeth::app::actions::detail
