#pragma once

#include "fyrne/StringId.h"

namespace qeth::app {

class TelemetryService;

// The module that keeps the application's telemetry buffer, as the actions that upload the buffer
// see it: they find the module named kModuleName in the system's module map and reach the buffer
// through this interface, without depending on the module itself.
class TelemetryOwner {
public:
  static constexpr fyrne::StringId kModuleName{"app"};

  virtual TelemetryService& telemetry() = 0;

protected:
  TelemetryOwner() = default;
  TelemetryOwner(const TelemetryOwner&) = default;
  TelemetryOwner& operator=(const TelemetryOwner&) = default;
  virtual ~TelemetryOwner() = default;
};

}  // namespace qeth::app
