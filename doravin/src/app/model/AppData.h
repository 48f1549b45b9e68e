#pragma once

#include <optional>
#include <string>

#include "common/BuildInfo.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The facts of the running build and when the user and partner data were last saved; a
// component of the data root, written into both data files. A new record holds this build's
// facts and no save times.
struct AppData {
  std::string projectName{common::build::kProjectName};
  int versionMajor = common::build::kVersionMajor;
  int versionMinor = common::build::kVersionMinor;
  int versionPatch = common::build::kVersionPatch;
  std::string versionName{common::build::kVersionName};
  int dataVersion = common::build::kDataVersion;
  std::optional<fyrne::TimePoint> userSavedAt;
  std::optional<fyrne::TimePoint> partnerSavedAt;
  bool isDebugVersion = common::build::kIsDebugVersion;
  bool isBetaVersion = common::build::kIsBetaVersion;
  bool isDeveloperVersion = common::build::kIsDeveloperVersion;
  int buildNumber = common::build::kBuildNumber;
  std::string buildTime{common::build::kBuildTime};
  std::string buildHash{common::build::kBuildHash};
  std::string environment{common::build::kEnvironment};
};

// Registers "AppData": every field read-only but the two save times.
void registerAppData(fyrne::TypeDb& db);

}  // namespace qeth::app::model
