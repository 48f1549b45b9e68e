#include "app/actions/data/detail/DataFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/data/detail/SavingStatus.h"
#include "app/actions/detail/ListEntities.h"
#include "app/model/AppData.h"
#include "app/model/DataSchemas.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "cloud/model/AuthData.h"
#include "common/BuildInfo.h"
#include "fyrne/ActionContext.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/DenseMap.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Logger.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/platform/Mutex.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions::detail {
namespace {

struct NewerUserData {
  fyrne::Mutex mutex{fyrne::LockRank::kLeaf, "NewerUserData::mutex"};
  std::vector<std::string> folders;
};

NewerUserData& newerUserData() {
  static NewerUserData instance;
  return instance;
}

constexpr std::string_view kCanceled = "Action was canceled";

// One writer at a time for each data file: a save reads the live data (and the token save the
// file) only once it holds its file's lock, so what it writes is never older than what the save
// before it wrote.
fyrne::Mutex& writerLock(std::string_view fileName) {
  static fyrne::Mutex user{fyrne::LockRank::kDataFile, "user data file"};
  static fyrne::Mutex partner{fyrne::LockRank::kDataFile, "partner data file"};
  return fileName == kUserDataFileName ? user : partner;
}

// A copy of a subtree of the live storage that shares its component values. The live storage
// writes a value in place once it holds the only share (copy on write before), so this worker
// gives its shares back under the live storage's lock: such a write then comes after every read
// made through the copy.
class SharedCopy {
public:
  SharedCopy(fyrne::Storage& live, fyrne::EntityId root) : m_live(live) { live.copyTo(root, m_copy, false); }
  SharedCopy(const SharedCopy&) = delete;
  SharedCopy& operator=(const SharedCopy&) = delete;
  ~SharedCopy() {
    std::lock_guard guard(m_live);
    m_copy.clear();
  }
  fyrne::detail::ScratchStorage& storage() { return m_copy; }

private:
  fyrne::Storage& m_live;
  fyrne::detail::ScratchStorage m_copy;
};

// Writes `bytes` as the data file `file` of `directory`; with `keepPrevious`, the file it
// replaces is kept as its backup first.
fyrne::Result<fyrne::Nothing> writeDataFile(fyrne::vfs::File& directory, fyrne::vfs::File& file,
                                            std::span<const std::uint8_t> bytes, bool keepPrevious) {
  // The user data holds the sign-in tokens: a folder made here and the file are the user's alone
  // from the start.
  if (!directory.isDirectory()) {
    (void)directory.createDirectory(fyrne::vfs::WriteAccess::kOwnerOnly);
  }
  file.refreshAttributes();
  if (keepPrevious && file.isFile()) {
    // The file on disk is the last save, which loaded or was written by this build: kept as the
    // copy a load falls back on when the file it replaces turns out damaged.
    fyrne::Result<std::vector<std::uint8_t>> previous = file.readContentAsBinary();
    fyrne::vfs::File backup = directory.child(backupFileName(file.path().fileName()));
    if (!previous || !backup.write(*previous, fyrne::vfs::WriteAccess::kOwnerOnly)) {
      fyrne::getLogger("app")->warn("Could not keep the previous {} as {}", file.path(), backup.path());
    }
  }
  if (!file.exists()) {
    (void)file.adapter().createOwnerOnlyFile();
  }
  if (auto written = file.write(bytes, fyrne::vfs::WriteAccess::kOwnerOnly); !written) {
    return fyrne::Error(fmt::format("Failed to write file: {}", written.error().message()));
  }
  return fyrne::Nothing{};
}

}  // namespace

void markNewerUserData(const fyrne::Path& settingsFolder) {
  NewerUserData& state = newerUserData();
  const std::scoped_lock lock(state.mutex);
  if (std::find(state.folders.begin(), state.folders.end(), settingsFolder.text()) == state.folders.end()) {
    state.folders.emplace_back(settingsFolder.text());
  }
}

void clearNewerUserData(const fyrne::Path& settingsFolder) {
  NewerUserData& state = newerUserData();
  const std::scoped_lock lock(state.mutex);
  std::erase(state.folders, settingsFolder.text());
}

bool hasNewerUserData(const fyrne::Path& settingsFolder) {
  NewerUserData& state = newerUserData();
  const std::scoped_lock lock(state.mutex);
  return std::find(state.folders.begin(), state.folders.end(), settingsFolder.text()) != state.folders.end();
}

fyrne::Result<fyrne::Nothing> saveDataFile(fyrne::ActionContext& context, const DataFileSave& kind) {
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = getAppEntity(context);
  (void)storage.getOrAssign<model::AppData>(root);

  if (!allowsSaving(getAppStatus(context))) {
    return fyrne::Error(std::string(kind.statusMessage));
  }
  const fyrne::Path folder = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!folder.valid()) {
    return fyrne::Error(std::string(kSettingsPathUnavailable));
  }
  if (hasNewerUserData(folder)) {
    return fyrne::Error("User data file belongs to a newer version");
  }

  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  fyrne::vfs::File directory = fileSystem->getFile(folder);
  fyrne::vfs::File file = directory.child(kind.fileName);
  const std::scoped_lock writer(writerLock(kind.fileName));

  // The copy of the data root's subtree, all that is written, shares the component values with the
  // context's storage: the save time goes onto a new AppData value, never into the shared one.
  SharedCopy shared(storage, root);
  fyrne::detail::ScratchStorage& copy = shared.storage();
  if (fyrne::Result<fyrne::ComponentData<model::AppData>> data = copy.get<model::AppData>(root)) {
    model::AppData stamped = *data->value();
    const fyrne::TimePoint now =
        std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    (kind.isUserData ? stamped.userSavedAt : stamped.partnerSavedAt) = now;
    (void)copy.assignOrUpdate(root, std::move(stamped));
  }

  const auto canceled = [&] { return kind.isUserData && !context.shouldRun(); };
  if (canceled()) {
    return fyrne::Error(std::string(kCanceled));
  }
  fyrne::Serializer serializer;
  serializer.missingFields = kind.isUserData ? fyrne::Serializer::kFail : fyrne::Serializer::kIgnore;
  const fyrne::detail::JsonSnapshotSchema schema = kind.isUserData ? makeUserDataSchema() : makePartnerDataSchema();
  // The file written last time tells how large this one will be, near enough.
  const std::size_t expectedSize = file.isFile() ? static_cast<std::size_t>(file.size()) : 0;
  // Encoding a document the snapshot built never fails, so every failure here is the snapshot's.
  auto bytes = serializer.encodeSnapshot(copy, root, schema, fyrne::BinaryFormat::kMessagePack, expectedSize);
  if (!bytes) {
    return fyrne::Error(fmt::format(fmt::runtime(kind.collectMessage), bytes.error().message()));
  }
  if (canceled()) {
    return fyrne::Error(std::string(kCanceled));
  }

  return writeDataFile(directory, file, *bytes, kind.isUserData);
}

fyrne::Result<fyrne::Nothing> saveTokensToDataFile(fyrne::ActionContext& context) {
  const fyrne::Path folder = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!folder.valid()) {
    return fyrne::Error(std::string(kSettingsPathUnavailable));
  }
  if (hasNewerUserData(folder)) {
    return fyrne::Error("User data file belongs to a newer version");
  }
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  fyrne::vfs::File directory = fileSystem->getFile(folder);
  fyrne::vfs::File file = directory.child(kUserDataFileName);
  const std::scoped_lock writer(writerLock(kUserDataFileName));
  constexpr std::string_view kNoSavedData = "No saved user data to take the tokens";
  if (!file.isFile()) {
    return fyrne::Error(std::string(kNoSavedData));
  }
  fyrne::Result<std::vector<std::uint8_t>> content = file.readContentAsBinary();
  if (!content) {
    return fyrne::Error(std::string(kNoSavedData));
  }
  const fyrne::detail::JsonSnapshotSchema schema = makeUserDataSchema();
  std::variant<LoadedDataFile, DataFileFailure> read = readDataFile(*content, schema);
  auto* saved = std::get_if<LoadedDataFile>(&read);
  if (saved == nullptr || saved->data.projectName != common::build::kProjectName ||
      saved->data.dataVersion > common::build::kDataVersion) {
    return fyrne::Error(std::string(kNoSavedData));
  }

  // Only the tokens change: what the file holds besides is a whole earlier save, whatever the
  // live data is in the middle of.
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = getAppEntity(context);
  const fyrne::TypeId tokensType = fyrne::typeInfo<cloud::model::AuthData>().id;
  if (fyrne::Result<fyrne::ComponentData<cloud::model::AuthData>> tokens = storage.get<cloud::model::AuthData>(root)) {
    (void)saved->storage->assignOrUpdate(saved->root, cloud::model::AuthData(*tokens->value()));
  } else {
    saved->storage->remove(saved->root, tokensType);
  }
  fyrne::Serializer serializer;
  serializer.missingFields = fyrne::Serializer::kFail;
  auto bytes = serializer.encodeSnapshot(*saved->storage, saved->root, schema, fyrne::BinaryFormat::kMessagePack,
                                         content->size());
  if (!bytes) {
    return fyrne::Error(fmt::format("Failed to collect user data: {}", bytes.error().message()));
  }
  return writeDataFile(directory, file, *bytes, true);
}

std::variant<LoadedDataFile, DataFileFailure> readDataFile(std::span<const std::uint8_t> content,
                                                           const fyrne::detail::JsonSnapshotSchema& schema) {
  fyrne::Serializer reader;
  reader.missingFields = fyrne::Serializer::kIgnore;
  auto loaded = reader.loadSnapshot(content, schema);
  if (!loaded && !fyrne::Serializer::decodeBinary(content, fyrne::BinaryFormat::kMessagePack)) {
    // Not MessagePack: JSON text.
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    auto parsed = fyrne::Serializer::parseJson(text);
    if (!parsed) {
      return DataFileFailure{DataFileFailure::kDecode, std::string(parsed.error().message())};
    }
    loaded = reader.loadSnapshot(*parsed, schema);
  }
  if (!loaded) {
    return DataFileFailure{DataFileFailure::kLoad, std::string(loaded.error().message())};
  }
  LoadedDataFile result;
  result.storage = std::move(*loaded);
  result.storage->pruneFlaggedComponents();
  fyrne::Result<fyrne::EntityId> root = result.storage->find(fyrne::EntityId{0}, fyrne::typeInfo<model::AppData>().id);
  if (!root) {
    return DataFileFailure{DataFileFailure::kNoRoot, {}};
  }
  result.root = *root;
  result.data = *result.storage->get<model::AppData>(result.root)->value();
  return result;
}

void fixUpItems(fyrne::detail::ScratchStorage& storage, fyrne::EntityId root) {
  // What an item needs, read in one pass over the items' records: most need nothing.
  enum Change : std::uint8_t {
    kLatestVersion = 1,  // an empty versionStr takes the variant's latest version
    kCleanupTag = 4,  // a task in the cleanup stage is tagged so, no longer suspended
    kDropSuspended = 8,
    kDropInstallData = 16,
    kDropLocal = 32,  // an installation that never completed and has no task any more
  };
  const std::array<fyrne::TypeId, 4> reads = {
      fyrne::typeInfo<model::LocalProductVariant>().id, fyrne::typeInfo<model::ProductTask>().id,
      fyrne::typeInfo<model::ProductTaskSuspendedTag>().id, fyrne::typeInfo<model::ProductInstallData>().id};
  fyrne::DenseMap<fyrne::EntityId, std::uint8_t> changes;
  storage.forEachChild(root, reads[0], reads,
                       [&changes](fyrne::EntityId item, const fyrne::ComponentData<>* const* components) {
                         const auto* local = valueOf<model::LocalProductVariant>(components[0]);
                         const auto* task = valueOf<model::ProductTask>(components[1]);
                         std::uint8_t change = local->versionStr.empty() ? kLatestVersion : 0;
                         // A task keeps the choices it was made with (its existing-files policy
                         // among them): a restart must not ask again what the user settled.
                         if (task != nullptr) {
                           if (task->stage == ProductTaskStage::kCleanup) {
                             change |= kCleanupTag;
                           }
                         } else {
                           change |= (components[2] != nullptr ? kDropSuspended : 0) |
                                     (components[3] != nullptr ? kDropInstallData : 0) |
                                     (local->isComplete ? 0 : kDropLocal);
                         }
                         if (change != 0) {
                           changes.emplace(item, change);
                         }
                       });
  if (changes.empty()) {
    return;
  }
  // Changed in list order, which the removals and additions leave on the storage's child sets.
  for (const fyrne::EntityHandle& handle : storage.view<model::LocalProductVariant>(root)) {
    const fyrne::EntityId item = handle.entity();
    const auto found = changes.find(item);
    if (found == changes.end()) {
      continue;
    }
    const std::uint8_t change = found->second;
    // A change copies the record.
    if ((change & kLatestVersion) != 0) {
      storage.patch<model::LocalProductVariant>(item, [](model::LocalProductVariant& local) {
        local.versionStr = local.variant.latestVersion;
        local.versionId = local.variant.latestVersionId;
      });
    }
    if ((change & kCleanupTag) != 0) {
      storage.remove(item, fyrne::typeInfo<model::ProductTaskSuspendedTag>().id);
      (void)storage.assignOrUpdate(item, model::ProductTaskCleanupTag{});
    }
    if ((change & kDropSuspended) != 0) {
      storage.remove(item, fyrne::typeInfo<model::ProductTaskSuspendedTag>().id);
    }
    if ((change & kDropInstallData) != 0) {
      storage.remove(item, fyrne::typeInfo<model::ProductInstallData>().id);
    }
    if ((change & kDropLocal) != 0) {
      storage.remove(item, fyrne::typeInfo<model::LocalProductVariant>().id);
    }
  }
}

}  // namespace qeth::app::actions::detail
