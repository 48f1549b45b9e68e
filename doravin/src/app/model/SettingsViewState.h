#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// The page of the settings screen.
enum class SettingsCategory : std::uint32_t {
  kDownload = 0,
  kAccount = 1,
  kPrivacy = 2,
};

}  // namespace qeth::app

namespace qeth::app::model {

// Which page of the settings screen is shown; a component of the data root.
struct SettingsViewState {
  SettingsCategory category = SettingsCategory::kDownload;
};

// Registers "SettingsViewState" with its nested enum "SettingsCategory".
void registerSettingsViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
