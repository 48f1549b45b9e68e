#pragma once

#include "fyrne/Array.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"

namespace qeth::cloud::actions {

// Uploads log records and metric samples.
struct ApiSendTelemetry {
  fyrne::Array<model::TelemetryLogItem> logs;
  fyrne::Array<model::TelemetryMetricItem> metrics;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
