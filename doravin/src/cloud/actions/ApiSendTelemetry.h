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
  // The most ms each send may take (fyrne::net::actions::HttpPost::timeLimitMs); 0: no limit.
  // Not a field of the record: the backup file keeps only the records.
  int timeLimitMs = 0;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
