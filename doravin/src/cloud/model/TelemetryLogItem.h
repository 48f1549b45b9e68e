#pragma once

#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"

namespace qeth::cloud::model {

// One log event of the application's telemetry.
struct TelemetryLogItem {
  std::string timestamp;  // UTC, "%FT%TZ"
  std::string level;      // "Trace" ... "Critical"
  std::string message;
  std::optional<fyrne::Dictionary<fyrne::Any>> context;
};

}  // namespace qeth::cloud::model
