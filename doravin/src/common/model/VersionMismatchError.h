#pragma once

#include <string>

#include "fyrne/LogLevel.h"
#include "fyrne/TimePoint.h"

namespace qeth::common::model {

// This client is too old: the cloud announces a mandatory update (kWarning), or the saved data
// was written by a newer version (kError).
struct VersionMismatchError {
  fyrne::LogLevel severity = fyrne::LogLevel::kError;
  fyrne::TimePoint timestampUnix{};
  // The version that would be needed, as "major.minor.patch".
  std::string requiredVersion;

  VersionMismatchError() = default;
  // Stamped now.
  VersionMismatchError(fyrne::LogLevel level, std::string version);
};

}  // namespace qeth::common::model
