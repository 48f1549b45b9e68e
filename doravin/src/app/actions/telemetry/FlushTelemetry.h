#pragma once

#include <string_view>

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The queue of the application's telemetry uploads, one at a time: a queue of its own, so that
// an endpoint that is slow or never answers holds up no sign-in, catalog sync or save.
inline constexpr std::string_view kTelemetryUploadQueue = "telemetry";

// Sends the buffered telemetry to the cloud. Never fails: records that could not be sent go back
// to the service for the next upload or the backup file. The value is false when records were
// taken and did not go out (true when there was nothing to send).
struct FlushTelemetry {
  // The most ms the upload's request may take (ApiSendTelemetry::timeLimitMs); 0: no limit.
  int timeLimitMs = 0;

  bool operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
