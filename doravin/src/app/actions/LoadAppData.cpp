#include "app/actions/LoadAppData.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/detail/DataFiles.h"
#include "app/model/AppData.h"
#include "app/model/DataSchemas.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "common/model/InternalError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Logger.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions {
namespace {

using fyrne::EntityId;
using fyrne::LogLevel;
using fyrne::detail::ScratchStorage;

fyrne::Error internalError(LogLevel severity, std::string message) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(severity, std::move(message))));
}

// A data file read into a scratch storage, with its root and that root's AppData.
struct LoadedFile {
  std::unique_ptr<ScratchStorage> storage;
  EntityId root{0};
  model::AppData data;
};

// Where reading a data file stopped, with the message of the failing step.
struct ReadFailure {
  enum Step { kDecode, kLoad, kNoRoot } step;
  std::string message;
};

// Decodes the file (MessagePack, else JSON text), loads it with the schema, drops what is never
// persisted and finds its root.
std::variant<LoadedFile, ReadFailure> readDataFile(const fyrne::vfs::File& file,
                                                   const fyrne::detail::JsonSnapshotSchema& schema) {
  std::unique_ptr<nlohmann::json> document;
  if (auto bytes = file.readContentAsBinary()) {
    if (auto decoded = fyrne::Serializer::decodeBinary(*bytes, fyrne::BinaryFormat::kMessagePack)) {
      document = std::move(*decoded);
    }
  }
  if (!document) {
    auto text = file.readContentAsString();
    auto parsed = fyrne::Serializer::parseJson(text ? std::string_view(*text) : std::string_view());
    if (!parsed) {
      return ReadFailure{ReadFailure::kDecode, std::string(parsed.error().message())};
    }
    document = std::move(*parsed);
  }
  fyrne::Serializer reader;
  reader.missingFields = fyrne::Serializer::kIgnore;
  auto loaded = reader.loadSnapshot(document, schema);
  if (!loaded) {
    return ReadFailure{ReadFailure::kLoad, std::string(loaded.error().message())};
  }
  LoadedFile result;
  result.storage = std::move(*loaded);
  result.storage->pruneFlaggedComponents();
  fyrne::Result<EntityId> root = result.storage->find(EntityId{0}, fyrne::typeInfo<model::AppData>().id);
  if (!root) {
    return ReadFailure{ReadFailure::kNoRoot, {}};
  }
  result.root = *root;
  result.data = *result.storage->get<model::AppData>(result.root)->value();
  return result;
}

// Brings the saved items below the loaded root into the shape this version expects.
void fixUpItems(ScratchStorage& storage, EntityId root) {
  std::vector<EntityId> items;
  for (const fyrne::EntityHandle& handle : storage.view<model::LocalProductVariant>(root)) {
    items.push_back(handle.entity());
  }
  for (EntityId item : items) {
    storage.patch<model::LocalProductVariant>(item, [](model::LocalProductVariant& local) {
      if (local.versionStr.empty()) {
        local.versionStr = local.variant.latestVersion;
        local.versionId = local.variant.latestVersionId;
      }
    });
    if (storage.has(item, fyrne::typeInfo<model::ProductTask>().id)) {
      // A task resumes asking about existing files, whatever was chosen before the restart.
      storage.patch<model::ProductTask>(
          item, [](model::ProductTask& task) { task.existingFilesPolicy = ExistingFilesPolicy::kStop; });
      if (storage.get<model::ProductTask>(item)->value()->stage == ProductTaskStage::kCleanup) {
        storage.remove(item, fyrne::typeInfo<model::ProductTaskSuspendedTag>().id);
        (void)storage.assignOrUpdate(item, model::ProductTaskCleanupTag{});
      }
      continue;
    }
    storage.remove(item, fyrne::typeInfo<model::ProductTaskSuspendedTag>().id);
    storage.remove(item, fyrne::typeInfo<model::ProductInstallData>().id);
    // An installation that never completed and has no task any more is forgotten.
    if (!storage.get<model::LocalProductVariant>(item)->value()->isComplete) {
      storage.remove(item, fyrne::typeInfo<model::LocalProductVariant>().id);
    }
  }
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

// The failure of an unusable user data file, after the file was kept aside.
fyrne::Error unusableUserData(const fyrne::vfs::File& file, std::string message) {
  keepUnreadable(file, message);
  return internalError(LogLevel::kError, std::move(message));
}

// The record of the running build with the save times of the loaded one.
model::AppData runningBuildRecord(const model::AppData& loaded) {
  model::AppData record;
  record.userSavedAt = loaded.userSavedAt;
  record.partnerSavedAt = loaded.partnerSavedAt;
  return record;
}

bool isOwnData(const model::AppData& data) {
  return data.projectName == build::kProjectName && data.dataVersion <= build::kDataVersion;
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
    return internalError(LogLevel::kInfo, "User data file not found");
  }
  auto userRead = readDataFile(userFile, userSchema);
  if (auto* failure = std::get_if<ReadFailure>(&userRead)) {
    switch (failure->step) {
      case ReadFailure::kDecode:
        return unusableUserData(userFile, fmt::format("Failed to unserialize user data: {}", failure->message));
      case ReadFailure::kLoad:
        return unusableUserData(userFile, fmt::format("Failed to restore user data: {}", failure->message));
      case ReadFailure::kNoRoot: return unusableUserData(userFile, "Invalid application data");
    }
  }
  LoadedFile& user = std::get<LoadedFile>(userRead);
  if (user.data.projectName != build::kProjectName) {
    return unusableUserData(userFile, "Failed to restore user data, invalid project name");
  }
  if (user.data.dataVersion > build::kDataVersion) {
    // The newer build the user is asked to install needs this file as it is.
    detail::markNewerUserData(folderPath);
    return fyrne::Error(fyrne::Any(common::model::VersionMismatchError(
        LogLevel::kError,
        fmt::format("{}.{}.{}", user.data.versionMajor, user.data.versionMinor, user.data.versionPatch))));
  }
  detail::clearNewerUserData(folderPath);

  fixUpItems(*user.storage, user.root);
  user.storage->cloneTo(user.root, storage, dataRoot, false);
  const model::AppData record = runningBuildRecord(user.data);
  (void)storage.assignOrUpdate(dataRoot, record);
  (void)context.tick();

  const fyrne::vfs::File partnerFile = fileSystem->getFile(folderPath.append(detail::kPartnerDataFileName));
  if (!partnerFile.exists()) {
    return fyrne::Nothing{};
  }
  // The partner data is a cache of the cloud's catalog, which the next sync rebuilds: a file that
  // cannot be used is ignored.
  auto partnerRead = readDataFile(partnerFile, partnerSchema);
  if (auto* partner = std::get_if<LoadedFile>(&partnerRead); partner != nullptr && isOwnData(partner->data)) {
    partner->storage->cloneTo(partner->root, storage, dataRoot, false);
    (void)storage.assignOrUpdate(dataRoot, record);
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
