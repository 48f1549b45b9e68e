#pragma once

#include <string_view>

#include "common/BuildInfo.h"
#include "common/Version.h"

namespace qeth::cloud::actions {

// How the application names itself to the cloud API: its platform, its version and the
// identifier of its build.
inline constexpr std::string_view kPlatformName = "Linux";
inline constexpr common::Version kAppVersion{common::build::kVersionMajor, common::build::kVersionMinor,
                                             common::build::kVersionPatch};
inline constexpr std::string_view kAppHash = common::build::kBuildHash;

}  // namespace qeth::cloud::actions
