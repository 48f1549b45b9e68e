#pragma once

#include <optional>
#include <string>

#include "fyrne/Dictionary.h"

namespace qeth::cloud::model {

// One metric sample of the application's telemetry. Bound in the order name, value, type, labels.
struct TelemetryMetricItem {
  std::string name;
  std::string type;  // "counter" or "histogram"
  double value = 0.0;
  std::optional<fyrne::Dictionary<std::string>> labels;
};

}  // namespace qeth::cloud::model
