#pragma once

#include <optional>
#include <string>

#include "app/BuildInfo.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The facts of the running build and when the user and partner data were last saved; a
// component of the data root, written into both data files. A new record holds this build's
// facts and no save times.
struct AppData {
  std::string projectName{build::kProjectName};
  int versionMajor = build::kVersionMajor;
  int versionMinor = build::kVersionMinor;
  int versionPatch = build::kVersionPatch;
  std::string versionName{build::kVersionName};
  int dataVersion = build::kDataVersion;
  std::optional<fyrne::TimePoint> userSavedAt;
  std::optional<fyrne::TimePoint> partnerSavedAt;
  bool isDebugVersion = build::kIsDebugVersion;
  bool isBetaVersion = build::kIsBetaVersion;
  bool isDeveloperVersion = build::kIsDeveloperVersion;
  int buildNumber = build::kBuildNumber;
  std::string buildTime{build::kBuildTime};
  std::string buildHash{build::kBuildHash};
  std::string environment{build::kEnvironment};
};

// Registers "AppData": every field read-only but the two save times.
void registerAppData(fyrne::TypeDb& db);

}  // namespace qeth::app::model
