#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// The application's state, moved by the application controller and read by the action gate.
enum class AppStatus : std::uint32_t {
  kUnknown = 0,
  kStartup = 1,
  kStartupDataImport = 2,
  kStartupConnect = 3,
  kConnectionError = 4,
  kAuthError = 5,
  kOffline = 6,
  kOnline = 7,
  kUpdateRequired = 8,
  kUnstable = 9,
  kShutdown = 10,
};

// Registers "AppStatus" with its value names and display texts.
void registerAppStatus(fyrne::TypeDb& db);

}  // namespace qeth::app
