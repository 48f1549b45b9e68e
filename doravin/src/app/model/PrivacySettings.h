#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// The user's consent to telemetry, a component of the data root saved with the user data.
// The application controller gives a first start diagnostics on and usage statistics off.
struct PrivacySettings {
  // Log events may be collected and sent.
  bool enableDiagnostics = false;
  // Metrics may be collected and sent.
  bool enableUsageStatistics = false;
};

// Registers "PrivacySettings".
void registerPrivacySettings(fyrne::TypeDb& db);

}  // namespace qeth::app::model
