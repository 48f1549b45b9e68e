#pragma once

#include <optional>
#include <string>

#include "fyrne/Dictionary.h"

namespace qeth::cloud::model {

// The cloud API's answer to the update check.
struct ClientDetails {
  std::string latestVersion;  // "{}.{}.{}"
  bool mandatoryUpdate = false;
  std::string downloadUrl;
  fyrne::Dictionary<std::string> changelogs;  // notes by version text
  std::string authBaseUrl;                    // bound internal: never written to data files
  std::optional<bool> isNewerVersion;         // set by the client-details sync
};

}  // namespace qeth::cloud::model
