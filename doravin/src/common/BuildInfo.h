#pragma once

#include <string_view>

// The facts of this build: the application data record carries them, the application's metadata
// shows the same version and the cloud requests name it.
namespace qeth::common::build {

inline constexpr std::string_view kProjectName = "Doravin";
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 2;
inline constexpr std::string_view kVersionName = "Morvessa";
// The layout of the saved data; data written with a larger number is not read.
inline constexpr int kDataVersion = 2;
inline constexpr int kBuildNumber = 92;
inline constexpr std::string_view kBuildTime = "2026-06-01 13-23";
inline constexpr std::string_view kBuildHash = "PROD92W-2-2";
inline constexpr std::string_view kEnvironment = "PROD";
inline constexpr bool kIsDebugVersion = false;
inline constexpr bool kIsBetaVersion = false;
inline constexpr bool kIsDeveloperVersion = false;

}  // namespace qeth::common::build
