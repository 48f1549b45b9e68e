#pragma once

#include <string_view>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions::detail {

inline constexpr std::string_view kUserDataFileName = "doravin.conf";
inline constexpr std::string_view kPartnerDataFileName = "partner.conf";
inline constexpr std::string_view kSettingsPathUnavailable = "App settings path is invalid or not available";

// The settings folder whose user data file a newer version wrote. Saves of this process must not
// replace it, since the newer build that the user is asked to install needs it; the mark lasts
// until a load of that folder succeeds.
void markNewerUserData(const fyrne::Path& settingsFolder);
void clearNewerUserData(const fyrne::Path& settingsFolder);
bool hasNewerUserData(const fyrne::Path& settingsFolder);

// What distinguishes the two save actions.
struct DataFileSave {
  std::string_view fileName;
  // Stamps userSavedAt (else partnerSavedAt) and tests for cancellation.
  bool isUserData = false;
  std::string_view statusMessage;
  std::string_view collectMessage;  // "{}" takes the serializer's message
};

// Writes the data root of the context's storage into the data file of the settings folder.
fyrne::Result<fyrne::Nothing> saveDataFile(fyrne::ActionContext& context, const DataFileSave& kind);

}  // namespace qeth::app::actions::detail
