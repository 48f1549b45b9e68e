#include "app/actions/data/LoadAppData.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/model/AppData.h"
#include "app/model/DataSchemas.h"
#include "app/model/UserDataFromBackupTag.h"
#include "common/model/InternalError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions {
namespace {

using fyrne::EntityId;
using fyrne::LogLevel;

fyrne::Error internalError(LogLevel severity, std::string message) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(severity, std::move(message))));
}

// The file's bytes; none when they cannot be read, which the decoding then refuses.
std::vector<std::uint8_t> contentOf(const fyrne::vfs::File& file) {
  auto bytes = file.readContentAsBinary();
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
}

// Moves a user data file that cannot be used out of the way, so that the next save does not replace
// what the user may still recover: "doravin.conf.unreadable-<UTC time>[-N]" beside it.
void keepUnreadable(const fyrne::vfs::File& file, std::string_view reason) {
  const auto logger = fyrne::getLogger("app");
  const std::string stem = fmt::format("{}.unreadable-{:%Y%m%d-%H%M%S}", file.path().fileName(),
                                       std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
  const fyrne::vfs::File folder = file.fileSystem()->getFile(file.path().parent());
  fyrne::vfs::File target = folder.child(stem);
  for (int n = 1; target.exists(); ++n) {
    target = folder.child(fmt::format("{}-{}", stem, n));
  }
  if (auto moved = file.adapter().moveFile(target); !moved) {
    logger->error("User data file {} could not be loaded ({}) nor kept aside: {}", file.path(), reason,
                  moved.error().message());
    return;
  }
  logger->warn("User data file {} could not be loaded ({}); kept it as {}", file.path(), reason, target.path());
}

// Why a read user data file cannot be used, or nothing when it can.
std::optional<std::string> problemOf(const std::variant<detail::LoadedDataFile, detail::DataFileFailure>& read) {
  const auto* failure = std::get_if<detail::DataFileFailure>(&read);
  if (failure == nullptr) {
    return std::nullopt;
  }
  switch (failure->step) {
    case detail::DataFileFailure::kDecode: return fmt::format("Failed to unserialize user data: {}", failure->message);
    case detail::DataFileFailure::kLoad: return fmt::format("Failed to restore user data: {}", failure->message);
    case detail::DataFileFailure::kNoRoot: return std::string("Invalid application data");
  }
  return std::string("Invalid application data");
}

// The record of the running build with the save times of the loaded one.
model::AppData runningBuildRecord(const model::AppData& loaded) {
  model::AppData record;
  record.userSavedAt = loaded.userSavedAt;
  record.partnerSavedAt = loaded.partnerSavedAt;
  return record;
}

bool isOwnData(const model::AppData& data) {
  return data.projectName == common::build::kProjectName && data.dataVersion <= common::build::kDataVersion;
}

}  // namespace

fyrne::Result<fyrne::Nothing> LoadAppData::operator()(fyrne::ActionContext& context) const {
  fyrne::Storage& storage = *context.storage();
  const EntityId dataRoot = getAppEntity(context);
  (void)storage.getOrAssign<model::AppData>(dataRoot);

  const fyrne::Path folderPath = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!folderPath.valid()) {
    return fyrne::Error(std::string(detail::kSettingsPathUnavailable));
  }
  const fyrne::detail::JsonSnapshotSchema userSchema = makeUserDataSchema();
  const fyrne::detail::JsonSnapshotSchema partnerSchema = makePartnerDataSchema();
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});

  const fyrne::vfs::File userFile = fileSystem->getFile(folderPath.append(detail::kUserDataFileName));
  if (!userFile.exists()) {
    return internalError(LogLevel::kInfo, "No saved data yet (the user data file does not exist)");
  }
  auto userRead = detail::readDataFile(contentOf(userFile), userSchema);
  std::optional<std::string> unusable = problemOf(userRead);
  if (!unusable && std::get<detail::LoadedDataFile>(userRead).data.projectName != common::build::kProjectName) {
    unusable = "Failed to restore user data, invalid project name";
  }
  if (unusable) {
    // The file is kept aside; the copy of the save before it stands in when it is whole.
    keepUnreadable(userFile, *unusable);
    const fyrne::vfs::File backup = fileSystem->getFile(folderPath.append(detail::backupFileName(detail::kUserDataFileName)));
    if (!backup.exists()) {
      return internalError(LogLevel::kError, std::move(*unusable));
    }
    userRead = detail::readDataFile(contentOf(backup), userSchema);
    if (problemOf(userRead) || !isOwnData(std::get<detail::LoadedDataFile>(userRead).data)) {
      fyrne::getLogger("app")->error("The last good copy {} cannot be loaded either", backup.path());
      return internalError(LogLevel::kError, std::move(*unusable));
    }
    fyrne::getLogger("app")->warn(
        "Loaded the last good copy {} instead; the changes made since the save before the last may be lost",
        backup.path());
    (void)storage.assignOrUpdate(dataRoot, model::UserDataFromBackupTag{});
  }
  detail::LoadedDataFile& user = std::get<detail::LoadedDataFile>(userRead);
  if (user.data.dataVersion > common::build::kDataVersion) {
    // The newer build the user is asked to install needs this file as it is.
    detail::markNewerUserData(folderPath);
    return fyrne::Error(fyrne::Any(common::model::VersionMismatchError(
        LogLevel::kError,
        fmt::format("{}.{}.{}", user.data.versionMajor, user.data.versionMinor, user.data.versionPatch))));
  }
  detail::clearNewerUserData(folderPath);

  // The reading of a large file spreads over the cores by itself: the partner data is read on a
  // second thread only now, while the user data is applied here, and applied after it.
  const fyrne::vfs::File partnerFile = fileSystem->getFile(folderPath.append(detail::kPartnerDataFileName));
  std::future<std::variant<detail::LoadedDataFile, detail::DataFileFailure>> partnerRead;
  if (partnerFile.exists()) {
    partnerRead = std::async(std::launch::async | std::launch::deferred,
                             [content = contentOf(partnerFile), &partnerSchema] {
                               return detail::readDataFile(content, partnerSchema);
                             });
  }
  detail::fixUpItems(*user.storage, user.root);
  user.storage->cloneTo(user.root, storage, dataRoot, false);
  const model::AppData record = runningBuildRecord(user.data);
  (void)storage.assignOrUpdate(dataRoot, record);
  (void)context.tick();

  if (!partnerRead.valid()) {
    return fyrne::Nothing{};
  }
  // The partner data is a cache of the cloud's catalog, which the next sync rebuilds: a file that
  // cannot be used is ignored.
  auto partnerData = partnerRead.get();
  if (auto* partner = std::get_if<detail::LoadedDataFile>(&partnerData); partner != nullptr && isOwnData(partner->data)) {
    partner->storage->cloneTo(partner->root, storage, dataRoot, false);
    (void)storage.assignOrUpdate(dataRoot, record);
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
