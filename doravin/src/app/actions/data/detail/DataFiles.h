#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/model/AppData.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions::detail {

inline constexpr std::string_view kUserDataFileName = "doravin.conf";
inline constexpr std::string_view kPartnerDataFileName = "partner.conf";
// The name of the copy of the previous save kept beside a user data file.
inline std::string backupFileName(std::string_view fileName) { return std::string(fileName) + ".bak"; }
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

// A data file read into a scratch storage, with its root and that root's AppData.
struct LoadedDataFile {
  std::unique_ptr<fyrne::detail::ScratchStorage> storage;
  fyrne::EntityId root{0};
  model::AppData data;
};

// Where reading a data file stopped, with the message of the failing step.
struct DataFileFailure {
  enum Step { kDecode, kLoad, kNoRoot } step;
  std::string message;
};

// Decodes a data file's content (MessagePack, else JSON text), loads it with the schema, drops
// what is never persisted and finds its root: the first root-level entity with an AppData.
std::variant<LoadedDataFile, DataFileFailure> readDataFile(std::span<const std::uint8_t> content,
                                                           const fyrne::detail::JsonSnapshotSchema& schema);

// Brings the saved product items below the loaded user data root into the shape this version
// expects.
void fixUpItems(fyrne::detail::ScratchStorage& storage, fyrne::EntityId root);

// Writes the data root of the context's storage into the data file of the settings folder. Each
// data file has one writer at a time: a save copies the live data only once it holds its file's
// lock, which the token save holds too while it reads, changes and writes the user data file.
fyrne::Result<fyrne::Nothing> saveDataFile(fyrne::ActionContext& context, const DataFileSave& kind);

// Writes the tokens of the context's data root into the user data file of the settings folder,
// whose other records stay as they were saved, in any status. "No saved user data to take the
// tokens" when there is no readable file of this program's data to write them into.
fyrne::Result<fyrne::Nothing> saveTokensToDataFile(fyrne::ActionContext& context);

}  // namespace qeth::app::actions::detail
