#include "app/TaskController.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/ClearCompletedProductTasks.h"
#include "app/actions/tasks/DestroyProductTask.h"
#include "app/actions/tasks/PackageDownloadProgress.h"
#include "app/actions/tasks/PackageExtractProgress.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/actions/tasks/ProductTaskCleanupProgress.h"
#include "app/actions/tasks/ReplacedFiles.h"
#include "app/actions/tasks/ResumeAllProductTasks.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/Group.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/Observer.h"
#include "fyrne/Signal.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "fyrne/platform/PrivateFolder.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app {
namespace {

using fyrne::Any;
using fyrne::EntityId;
using fyrne::typeInfo;
using model::ProductInstallData;
using model::ProductTask;

constexpr std::string_view kDownloadQueue = "download";
constexpr std::string_view kExtractQueue = "extract";
constexpr std::size_t kDownloadLimit = 2;

unsigned id(EntityId entity) { return static_cast<std::uint32_t>(entity); }

// The payload T, held directly or in an engaged optional.
template <typename T>
const T* payloadOf(const Any& payload) {
  if (const T* direct = payload.tryGet<T>()) {
    return direct;
  }
  if (const auto* wrapped = payload.tryGet<std::optional<T>>(); wrapped != nullptr && wrapped->has_value()) {
    return &**wrapped;
  }
  return nullptr;
}

// The package at `index`; an empty package beyond the end.
cloud::model::Package packageAt(const ProductInstallData& plan, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= plan.packages.size()) {
    return {};
  }
  return plan.packages[static_cast<std::size_t>(index)];
}

float ratio(double part, double whole) { return whole > 0 ? static_cast<float>(part / whole) : 0.0F; }

// The extracted size of the whole task as far as it is known: `known` (what the packages before
// `from` took, and what the running extraction found in its archive) plus the declared extracted
// sizes of the packages from `from` on. Once the last package is extracted it equals the task's
// extracted size, so a finished task never shows two different figures.
fyrne::ByteSize extractedTotal(const ProductInstallData& plan, std::size_t from, unsigned long long known) {
  unsigned long long total = known;
  for (std::size_t i = from; i < plan.packages.size(); ++i) {
    total += fyrne::ByteSize(plan.packages[i].extractedSize.value_or(plan.packages[i].size)).value;
  }
  return fyrne::ByteSize(total);
}

}  // namespace

struct TaskController::Pimpl {
  fyrne::SystemContext services;
  std::shared_ptr<spdlog::logger> logger;
  TelemetryService* telemetry = nullptr;
  EntityId root{0};
  // Every child of the data root with a ProductTask.
  fyrne::Observer taskObserver;
  // The tasks that may get a step, by ascending queueOrder.
  fyrne::Group runnable;
  // The tasks in their cleanup stage, not completed, by ascending queueOrder: a failed task
  // (which the runnable group leaves out) among them while its rollback is due.
  fyrne::Group cleanups;
  // AppState.status of the data root.
  fyrne::UpdateObserver statusObserver;
  // The status the controller last acted on: a scheduling pass that reads a new status acts on
  // it first, so that the status signal delivered later in the same tick cancels nothing that
  // the pass started under it.
  AppStatus actedOnStatus = AppStatus::kUnknown;
  // The saves of the user data that a cleanup waits for (see "the saves a cleanup waits for"):
  // how many saves started so far, the number of each save still running by its action id, and
  // for each task waiting, how many had started when it entered its cleanup stage.
  unsigned long long saveStarts = 0;
  std::map<std::uint32_t, unsigned long long> runningSaves;
  std::map<EntityId, unsigned long long> awaitingSave;
  std::vector<fyrne::ScopedConnection> connections;

  fyrne::ActionRunner& runner() const { return *services.actionRunner; }
  fyrne::Storage& storage() const { return *services.storage; }

  template <typename T>
  bool has(EntityId entity) const {
    return storage().has(entity, typeInfo<T>().id);
  }
  template <typename T>
  std::optional<T> read(EntityId entity) const {
    auto component = storage().get<T>(entity);
    if (!component || component->value() == nullptr) {
      return std::nullopt;
    }
    return *component->value();
  }
  template <typename T>
  void add(EntityId entity) {
    (void)storage().assignOrUpdate<T>(entity);
  }
  template <typename T>
  void remove(EntityId entity) {
    (void)storage().remove(entity, typeInfo<T>().id);
  }
  // One field write with its change signal; a missing component makes it fail silently.
  template <typename Owner, typename V>
  void writeField(EntityId entity, std::string_view field, V value) {
    (void)storage().setField(entity, typeInfo<Owner>().getField(field), Any(std::move(value)));
  }

  AppStatus status() const {
    auto status = storage().getField<&model::AppState::status>(root);
    return status ? *status : AppStatus::kUnknown;
  }

  template <typename Step>
  bool inFlight(std::string_view queue, EntityId entity) const {
    return runner().findInQueue(queue, typeInfo<Step>().id, entity).hasValue();
  }
  // Cancels the entity's step in the queue, if one is queued or running, without waiting.
  template <typename Step>
  void cancelStep(std::string_view queue, EntityId entity) const {
    if (auto handle = runner().findInQueue(queue, typeInfo<Step>().id, entity)) {
      handle->cancel(false);
    }
  }

  void count(std::string_view name, const TelemetryService::Labels& labels = {}) const {
    if (telemetry != nullptr) {
      telemetry->addCounter(name, 1.0, labels);
    }
  }
  // The results are ignored: a refused save or tag update changes nothing here.
  void saveUserData() const { (void)runner().run(Any(actions::SaveUserData{}), EntityId{0}); }
  void updateLocalProductTags(EntityId entity) const {
    (void)runner().run(Any(actions::UpdateLocalProductTags{}), entity);
  }

  // ---- scheduling -------------------------------------------------------------------------------

  void onProductTasksChanged() {
    if (taskObserver.changed()) {
      taskObserver.flush();
      for (const EntityId entity : taskObserver.entered()) {
        onTaskCreated(entity);
      }
      for (const EntityId entity : taskObserver.exited()) {
        logger->debug("Product task removed on {}", id(entity));
        onTaskRemoved(entity);
      }
    }
    onAppStatusChanged();
    const AppStatus current = status();
    if (current != AppStatus::kOffline && current != AppStatus::kOnline) {
      return;
    }
    runnable.flush();
    cleanups.flush();
    for (const EntityId entity : cleanups.flushedMembers()) {
      if (tryStartCleanup(entity)) {
        return;
      }
    }
    if (current != AppStatus::kOnline) {
      return;
    }
    for (const EntityId entity : runnable.flushedMembers()) {
      const bool download = tryStartDownload(entity);
      const bool extraction = tryStartExtraction(entity);
      if (download || extraction) {
        return;
      }
    }
  }

  // A task seen for the first time (also one restored from the user data): downloads are only
  // trusted up to the extracted count, whose archives the next tick fetches again (a complete
  // archive is taken as it is).
  void onTaskCreated(EntityId entity) {
    logger->debug("Product task created on {}", id(entity));
    if (has<model::ProductTaskCleanupTag>(entity)) {
      updateTaskPhase(entity);
      return;
    }
    if (!has<ProductInstallData>(entity)) {
      return;
    }
    goOnAfterRollback(entity);
    trustDownloadsUpToExtracted(entity);
    updateTaskPhase(entity);
  }

  // The archives of the packages not yet extracted are fetched again by the next downloads: the
  // download step takes a complete archive as it is and resumes a partial one, while one that an
  // extraction found damaged and discarded is downloaded from the start.
  void trustDownloadsUpToExtracted(EntityId entity) {
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    if (!plan) {
      return;
    }
    (void)storage().patch<ProductTask>(entity, [&](ProductTask& task) {
      task.downloadedPackageCount = std::min(task.downloadedPackageCount, task.extractedPackageCount);
      unsigned long long finished = 0;
      for (int index = 0; index < task.downloadedPackageCount; ++index) {
        finished += fyrne::ByteSize(packageAt(*plan, index).size).value;
      }
      task.finishedDownloadedSize = fyrne::ByteSize(finished);
    });
  }

  void onTaskRemoved(EntityId entity) {
    awaitingSave.erase(entity);
    cancelStep<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity);
    cancelStep<actions::PerformProductTaskExtractStep>(kExtractQueue, entity);
    cancelStep<actions::PerformProductTaskCleanupStep>(kExtractQueue, entity);
    (void)runner().run(Any(actions::DestroyProductTask{}), entity);
    updateLocalProductTags(entity);
  }

  void onAppStatusChanged() {
    const AppStatus current = status();
    if (current == actedOnStatus) {
      return;
    }
    actedOnStatus = current;
    // A save that another status refused is asked for again: cleanups wait for it.
    if ((current == AppStatus::kOnline || current == AppStatus::kOffline) && !awaitingSave.empty()) {
      saveUserData();
    }
    if (current == AppStatus::kOnline) {
      return;
    }
    (void)runner().cancelQueue(kDownloadQueue, true);
    (void)runner().cancelQueue(kExtractQueue, true);
  }

  // The task and its plan, when it is in `stage` and has both.
  std::optional<std::pair<ProductTask, ProductInstallData>> taskIn(EntityId entity, ProductTaskStage stage) const {
    std::optional<ProductTask> task = read<ProductTask>(entity);
    if (!task || task->stage != stage) {
      return std::nullopt;
    }
    std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    if (!plan) {
      return std::nullopt;
    }
    return std::pair{std::move(*task), std::move(*plan)};
  }

  bool tryStartDownload(EntityId entity) {
    if (runner().queueSize(kDownloadQueue) >= kDownloadLimit ||
        inFlight<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity)) {
      return false;
    }
    const auto found = taskIn(entity, ProductTaskStage::kProcess);
    if (!found) {
      return false;
    }
    const auto& [task, plan] = *found;
    if (static_cast<std::size_t>(task.downloadedPackageCount) >= plan.packages.size() ||
        plan.pendingLocalProductVariant) {
      return false;
    }
    const cloud::model::Package package = packageAt(plan, task.downloadedPackageCount);
    actions::PerformProductTaskDownloadStep step;
    step.packageId = package.id;
    step.expectedSize = fyrne::ByteSize(package.size);
    step.destinationPath = task.tempPath.append(package.archiveFileName());
    return runner().runAsync(kDownloadQueue, std::move(step), entity).hasValue();
  }

  bool tryStartExtraction(EntityId entity) {
    if (runner().queueSize(kExtractQueue) != 0 ||
        inFlight<actions::PerformProductTaskExtractStep>(kExtractQueue, entity)) {
      return false;
    }
    const auto found = taskIn(entity, ProductTaskStage::kProcess);
    if (!found) {
      return false;
    }
    const auto& [task, plan] = *found;
    // A task whose record waits for it after a rollback never extracts over the installed one.
    if (task.downloadedPackageCount <= task.extractedPackageCount ||
        static_cast<std::size_t>(task.extractedPackageCount) >= plan.packages.size() ||
        plan.pendingLocalProductVariant) {
      return false;
    }
    const cloud::model::Package package = packageAt(plan, task.extractedPackageCount);
    actions::PerformProductTaskExtractStep step;
    step.packageId = package.id;
    step.archivePath = task.tempPath.append(package.archiveFileName());
    step.archiveRootPath = plan.archiveRootPath;
    step.destinationPath = task.installPath;
    step.expectedArchiveSize = fyrne::ByteSize(package.size);
    step.existingFilesPolicy = task.existingFilesPolicy;
    step.skipExistingIfSizeMatches = true;
    step.overwriteExistingIfEmpty = true;
    step.skipUndesiredItems = true;
    step.dryRun = false;
    return runner().runAsync(kExtractQueue, std::move(step), entity).hasValue();
  }

  bool tryStartCleanup(EntityId entity) {
    if (runner().queueSize(kExtractQueue) != 0 ||
        inFlight<actions::PerformProductTaskCleanupStep>(kExtractQueue, entity)) {
      return false;
    }
    const std::optional<ProductTask> task = read<ProductTask>(entity);
    if (!task || task->stage != ProductTaskStage::kCleanup || awaitingSave.contains(entity) ||
        inFlight<actions::PerformProductTaskExtractStep>(kExtractQueue, entity) ||
        inFlight<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity)) {
      return false;
    }
    actions::PerformProductTaskCleanupStep step;
    if (rollingBack(entity)) {
      // The failed task stays, its archives with it.
      step.deleteIncompleteData = true;
      step.rollBackOnly = true;
    } else {
      step.deletePreviousVersionData = task->removePreviousVersionFiles;
      step.deleteIncompleteData = true;
      step.deleteTemporaryData = true;
    }
    step.deleteProtocols = false;
    return runner().runAsync(kExtractQueue, std::move(step), entity).hasValue();
  }

  // ---- the rollback of a failed task ------------------------------------------------------------
  //
  // A task whose extraction failed gives the install folder back at once, while it stays in
  // Error for the user's retry or cancel: the failure puts it in its cleanup stage with the
  // record of the version it installs kept in its install data, and a cleanup that leaves the
  // records rolls the files back. The stage and the kept record are saved with the task, so a
  // restart in the middle finishes the rollback. Then the task is in its process stage again,
  // nothing extracted, with the installed version's record (an update's) or its own record
  // without protocols (a download's); it takes its record back when it goes on, and a retry
  // extracts from the start.

  std::optional<model::LocalProductVariant> pendingRecord(EntityId entity) const {
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    return plan ? plan->pendingLocalProductVariant : std::nullopt;
  }
  bool rollingBack(EntityId entity) const {
    return has<model::ProductTaskCleanupTag>(entity) && pendingRecord(entity).has_value();
  }

  void rollBackFailure(EntityId entity) {
    const std::optional<model::LocalProductVariant> local = read<model::LocalProductVariant>(entity);
    if (!local || !has<ProductInstallData>(entity) || has<model::ProductTaskCleanupTag>(entity)) {
      return;
    }
    (void)storage().patch<ProductInstallData>(entity,
                                              [&](ProductInstallData& plan) { plan.pendingLocalProductVariant = *local; });
    writeField<ProductTask>(entity, "stage", ProductTaskStage::kCleanup);
    add<model::ProductTaskCleanupTag>(entity);
    logger->info("Product task on {} failed: what it changed in the install folder is rolled back", id(entity));
    awaitSave(entity);
    saveUserData();
  }

  void finishRollback(EntityId entity, bool givenBack) {
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    std::optional<model::LocalProductVariant> record = pendingRecord(entity);
    if (!plan || !record) {
      return;
    }
    record->isComplete = false;
    record->extractionProtocolFileNames.clear();
    (void)storage().patch<ProductTask>(entity, [](ProductTask& task) {
      task.stage = ProductTaskStage::kProcess;
      task.downloadedPackageCount = 0;
      task.extractedPackageCount = 0;
      task.downloadedSize = fyrne::ByteSize();
      task.finishedDownloadedSize = fyrne::ByteSize();
      task.extractedSize = fyrne::ByteSize();
      task.finishedExtractedSize = fyrne::ByteSize();
      task.extractedFileCount = 0;
      task.finishedExtractedFileCount = 0;
      task.downloadProgress = 0.0F;
      task.extractionProgress = 0.0F;
      task.cleanupProgress = 0.0F;
    });
    remove<model::ProductTaskCleanupTag>(entity);
    const std::optional<model::LocalProductVariant>& installed = plan->previousLocalProductVariant;
    if (givenBack && installed) {
      // The installed version's record, and its card, until the task goes on.
      (void)storage().assignOrUpdate(entity, *installed);
      (void)storage().patch<model::ProductVariant>(entity, [&](model::ProductVariant& shown) { shown = installed->variant; });
      (void)storage().patch<ProductInstallData>(entity,
                                                [&](ProductInstallData& p) { p.pendingLocalProductVariant = record; });
      logger->info("Product task on {} rolled back to version {}", id(entity), installed->versionStr);
    } else {
      // A download's record stays, without the protocols the rollback removed; so does an
      // update's when something could not go back (the task's files are in its place).
      (void)storage().assignOrUpdate(entity, *record);
      (void)storage().patch<ProductInstallData>(entity, [](ProductInstallData& p) { p.pendingLocalProductVariant.reset(); });
      if (givenBack) {
        logger->info("Product task on {} rolled back", id(entity));
      } else {
        logger->error("Product task on {} rolled back only in part: the replaced files that could not go back stay "
                      "in the install folder's \"{}\"",
                      id(entity), actions::ReplacedFiles::kFolderName);
      }
    }
    // Retried (or restored after a restart) meanwhile: it goes on at once.
    if (!has<model::ProductTaskError>(entity)) {
      goOnAfterRollback(entity);
    }
  }

  // A rolled-back task that goes on takes its own record back.
  void goOnAfterRollback(EntityId entity) {
    if (has<model::ProductTaskCleanupTag>(entity)) {
      return;
    }
    const std::optional<model::LocalProductVariant> record = pendingRecord(entity);
    if (!record) {
      return;
    }
    (void)storage().assignOrUpdate(entity, *record);
    (void)storage().patch<ProductInstallData>(entity, [](ProductInstallData& p) { p.pendingLocalProductVariant.reset(); });
    updateLocalProductTags(entity);
  }

  // ---- the saves a cleanup waits for -----------------------------------------------------------
  //
  // A cleanup removes what the saved user data may still describe: the previous version's files
  // and protocols, the files a rollback gives back over, the task's own files. A task that enters
  // its cleanup stage in this run (completed, failed or cancelled) therefore starts its cleanup
  // only once a save of the user data that started after that moment is written, so a kill at any
  // point of the cleanup leaves the task in that stage on disk and the next start finishes it. A
  // save copies the storage when it starts, on the main thread's turn that starts it; one that
  // fails or is cancelled leaves the task waiting for the next. A task restored from the user
  // data is in its stage on disk already.

  // The caller asks for the save.
  void awaitSave(EntityId entity) { awaitingSave[entity] = saveStarts; }

  void onSaveStarted(const Any&, const fyrne::ActionContext& context) {
    runningSaves[context.actionId()] = ++saveStarts;
  }

  void onSaveFinished(const Any&, const fyrne::ActionContext& context, const fyrne::Result<Any>& result) {
    const auto found = runningSaves.find(context.actionId());
    if (found == runningSaves.end()) {
      return;
    }
    const unsigned long long started = found->second;
    runningSaves.erase(found);
    if (!result || !context.shouldRun()) {
      return;
    }
    if (std::erase_if(awaitingSave, [started](const auto& entry) { return entry.second < started; }) != 0) {
      // Nothing else may ask for the pass whose tick starts the cleanups.
      fyrne::LoopSchedule::main().requestPass();
    }
  }

  void updateTaskPhase(EntityId entity) {
    ProductTaskPhase phase = ProductTaskPhase::kPending;
    if (has<model::ProductTaskCompletedTag>(entity)) {
      phase = ProductTaskPhase::kComplete;
    } else if (has<model::ProductTaskError>(entity)) {
      phase = ProductTaskPhase::kError;
    } else if (has<model::ProductTaskSuspendedTag>(entity)) {
      phase = ProductTaskPhase::kSuspended;
    } else if (has<model::ProductTaskCleanupTag>(entity) ||
               inFlight<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity) ||
               inFlight<actions::PerformProductTaskExtractStep>(kExtractQueue, entity) ||
               inFlight<actions::PerformProductTaskCleanupStep>(kExtractQueue, entity)) {
      phase = ProductTaskPhase::kActive;
    }
    writeField<ProductTask>(entity, "phase", phase);
  }

  // ---- task actions -----------------------------------------------------------------------------

  // A retry never repeats what failed as it was: the packages not yet extracted are checked
  // again by their downloads.
  void startTask(EntityId entity) {
    if (!has<ProductTask>(entity)) {
      return;
    }
    if (!has<model::ProductTaskCleanupTag>(entity) &&
        !inFlight<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity) &&
        !inFlight<actions::PerformProductTaskExtractStep>(kExtractQueue, entity)) {
      goOnAfterRollback(entity);
      leaveUnusableTempFolder(entity);
      trustDownloadsUpToExtracted(entity);
    }
    remove<model::ProductTaskError>(entity);
    remove<model::ProductTaskSuspendedTag>(entity);
    updateTaskPhase(entity);
  }

  // A task whose temporary folder is gone, or one its steps refuse (a task an earlier version
  // planned where others can rename entries), goes on in the temporary folder the settings name
  // now, its private folder made again where it is missing. Nothing in the folder it leaves is
  // touched: the archives not yet extracted are downloaded anew.
  void leaveUnusableTempFolder(EntityId entity) {
    const std::optional<ProductTask> task = read<ProductTask>(entity);
    if (!task || !has<ProductInstallData>(entity)) {
      return;
    }
    const std::string problem = fyrne::platform::renameProblem(std::string(task->tempPath.text()));
    if (problem.empty()) {
      return;
    }
    const fyrne::Path configured = runner().run(actions::GetTempPathW{true}, root);
    const fyrne::Result<fyrne::Path> folder =
        configured.valid() ? fyrne::vfs::NativeFileSystem::instance()->getPrivateFolder(configured)
                           : fyrne::Result<fyrne::Path>(fyrne::Error("No temporary folder"));
    if (!folder) {
      logger->warn("Product task on {} keeps the temporary folder {}: neither it nor the one of the settings can be "
                   "used: {}; {}",
                   id(entity), task->tempPath, problem, folder.error().message());
      return;
    }
    if (*folder == task->tempPath) {
      logger->info("Product task on {}: its temporary folder {} is made again", id(entity), *folder);
      return;
    }
    logger->info("Product task on {} goes on in the temporary folder {}: {}", id(entity), *folder, problem);
    writeField<ProductTask>(entity, "tempPath", *folder);
    (void)storage().patch<ProductInstallData>(entity, [&](ProductInstallData& plan) { plan.tempPath = *folder; });
  }

  void suspendTask(EntityId entity) {
    if (!has<ProductTask>(entity)) {
      return;
    }
    if (has<model::ProductTaskCleanupTag>(entity)) {
      logger->warn("Attempted to suspend task in cleanup stage on {}", id(entity));
      return;
    }
    add<model::ProductTaskSuspendedTag>(entity);
    cancelStep<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity);
    cancelStep<actions::PerformProductTaskExtractStep>(kExtractQueue, entity);
    updateTaskPhase(entity);
  }

  void cancelTask(EntityId entity) {
    if (!has<ProductTask>(entity)) {
      return;
    }
    if (has<model::ProductTaskCompletedTag>(entity)) {
      remove<ProductTask>(entity);
      return;
    }
    if (has<model::ProductTaskCleanupTag>(entity)) {
      if (rollingBack(entity)) {
        // The rollback goes on as the cancel's cleanup, which then ends the task.
        (void)storage().patch<ProductInstallData>(entity,
                                                  [](ProductInstallData& p) { p.pendingLocalProductVariant.reset(); });
        remove<model::ProductTaskError>(entity);
        awaitSave(entity);
        updateTaskPhase(entity);
        return;
      }
      logger->warn("Attempted to cancel/dismiss task in cleanup stage on {}", id(entity));
      return;
    }
    // A rolled-back task is cancelled from its own record, which returns to the installed one.
    goOnAfterRollback(entity);
    add<model::ProductTaskCleanupTag>(entity);
    writeField<ProductTask>(entity, "stage", ProductTaskStage::kCleanup);
    cancelStep<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity);
    cancelStep<actions::PerformProductTaskExtractStep>(kExtractQueue, entity);
    remove<model::ProductTaskError>(entity);
    remove<model::ProductTaskSuspendedTag>(entity);
    awaitSave(entity);
    updateTaskPhase(entity);
  }

  // Applies `change` to every task whose stored phase `matches`, in the storage's order; saves
  // the user data once when one matched.
  template <typename Matches>
  void forEachTask(Matches&& matches, void (Pimpl::*change)(EntityId)) {
    std::vector<EntityId> selected;
    for (const fyrne::EntityHandle& handle : storage().view<ProductTask>(root)) {
      const std::optional<ProductTask> task = read<ProductTask>(handle.entity());
      if (task && matches(*task)) {
        selected.push_back(handle.entity());
      }
    }
    for (const EntityId entity : selected) {
      (this->*change)(entity);
    }
    if (!selected.empty()) {
      saveUserData();
    }
  }

  // A single-task hook: logs, changes the task of the action's entity, saves the user data.
  template <typename Action>
  static void registerSingle(fyrne::ActionRunner& r, const std::weak_ptr<Pimpl>& weak, std::string_view name,
                             void (Pimpl::*change)(EntityId)) {
    (void)r.registerActionHook<Action>(
        [weak, name, change](fyrne::ActionContext* context, const Action&) -> fyrne::Result<fyrne::Nothing> {
          if (auto self = weak.lock()) {
            self->logger->debug("AppAction: {}", name);
            ((*self).*change)(context->entityId());
            self->saveUserData();
          }
          return fyrne::Nothing{};
        });
  }

  // A hook over all tasks: changes those that `matches` (action, task) selects.
  template <typename Action, typename Matches>
  static void registerAll(fyrne::ActionRunner& r, const std::weak_ptr<Pimpl>& weak, Matches matches,
                          void (Pimpl::*change)(EntityId)) {
    (void)r.registerActionHook<Action>(
        [weak, matches, change](fyrne::ActionContext*, const Action& action) -> fyrne::Result<fyrne::Nothing> {
          if (auto self = weak.lock()) {
            self->forEachTask([&](const ProductTask& task) { return matches(action, task); }, change);
          }
          return fyrne::Nothing{};
        });
  }

  void registerActionHooks(const std::weak_ptr<Pimpl>& weak) {
    const auto phaseIn = [](ProductTaskPhase a, ProductTaskPhase b) {
      return [a, b](const auto&, const ProductTask& task) { return task.phase == a || task.phase == b; };
    };
    fyrne::ActionRunner& r = runner();
    registerSingle<actions::StartProductTask>(r, weak, "StartProductTask", &Pimpl::startTask);
    registerSingle<actions::PauseProductTask>(r, weak, "PauseProductTask", &Pimpl::suspendTask);
    registerSingle<actions::CancelProductTask>(r, weak, "CancelProductTask", &Pimpl::cancelTask);
    registerAll<actions::CancelUnfinishedProductTasks>(
        r, weak,
        [](const actions::CancelUnfinishedProductTasks& action, const ProductTask& task) {
          return task.phase != ProductTaskPhase::kComplete &&
                 (!action.downloadTasksOnly || task.kind == ProductTaskKind::kDownload ||
                  task.kind == ProductTaskKind::kUpdate);
        },
        &Pimpl::cancelTask);
    registerAll<actions::ClearCompletedProductTasks>(
        r, weak, phaseIn(ProductTaskPhase::kComplete, ProductTaskPhase::kComplete), &Pimpl::cancelTask);
    registerAll<actions::ResumeAllProductTasks>(r, weak, phaseIn(ProductTaskPhase::kSuspended, ProductTaskPhase::kError),
                                                &Pimpl::startTask);
    registerAll<actions::PauseAllProductTasks>(r, weak, phaseIn(ProductTaskPhase::kActive, ProductTaskPhase::kPending),
                                               &Pimpl::suspendTask);
  }

  // ---- step outcomes ----------------------------------------------------------------------------

  // Steps started by someone else in a synchronous run are not task steps of this controller.
  static bool isTaskStep(const fyrne::ActionContext& context) { return context.actionId() != 0; }

  void onDownloadStarted(const Any&, const fyrne::ActionContext& context) {
    if (!isTaskStep(context)) {
      return;
    }
    const EntityId entity = context.entityId();
    logger->info("Package download on {} started", id(entity));
    writeField<ProductTask>(entity, "downloadBps", fyrne::ByteSize());
    updateTaskPhase(entity);
    count("packageDownloadStarted_total");
  }

  void onDownloadProgress(const Any&, const fyrne::ActionContext& context) {
    if (!isTaskStep(context)) {
      return;
    }
    const Any payload = context.progressData();
    const auto* progress = payloadOf<actions::PackageDownloadProgress>(payload);
    const EntityId entity = context.entityId();
    const std::optional<ProductInstallData> plan = progress != nullptr ? read<ProductInstallData>(entity) : std::nullopt;
    if (!plan) {
      return;
    }
    (void)storage().patch<ProductTask>(entity, [&](ProductTask& task) {
      task.downloadedSize = fyrne::ByteSize(progress->downloadedSize.value + task.finishedDownloadedSize.value);
      task.downloadProgress = ratio(static_cast<double>(task.downloadedSize.value),
                                    static_cast<double>(plan->totalDownloadSize.value));
      task.downloadBps = progress->momentaryBps;
    });
  }

  void onDownloadFinished(const Any& action, const fyrne::ActionContext& context,
                          const fyrne::Result<Any>& result) {
    if (!isTaskStep(context)) {
      return;
    }
    const EntityId entity = context.entityId();
    if (!context.shouldRun()) {
      logger->info("Package download on {} canceled", id(entity));
      updateTaskPhase(entity);
      return;
    }
    const auto* typedAction = action.tryGet<actions::PerformProductTaskDownloadStep>();
    FYRNE_ASSERT(typedAction != nullptr);
    const long long packageId = typedAction->packageId;
    if (!result && cloud::actions::isRefusedSignIn(result.error())) {
      // No fault of the task: the sign-in ended (the application controller asks the user to
      // sign in again), and the download goes on from its partial archive after that.
      logger->info("Package download on {} of {} waits for the next sign-in", id(entity), packageId);
      updateTaskPhase(entity);
      return;
    }
    if (!result) {
      recordFailure(entity, packageId, "download", ProductTaskIssue::kDownloadFailed, result.error());
      // Packages extracted already, or one being extracted, are rolled back with the failure.
      const std::optional<ProductTask> task = read<ProductTask>(entity);
      const bool extracted = (task && task->extractedPackageCount > 0) ||
                             inFlight<actions::PerformProductTaskExtractStep>(kExtractQueue, entity);
      cancelStep<actions::PerformProductTaskExtractStep>(kExtractQueue, entity);
      if (extracted) {
        rollBackFailure(entity);
      }
      updateTaskPhase(entity);
      return;
    }
    const auto* typedResult = result->tryGet<actions::PackageDownloadProgress>();
    FYRNE_ASSERT(typedResult != nullptr);
    if (!replanChangedPackage(entity, packageId, typedResult->totalSize)) {
      updateTaskPhase(entity);
      return;
    }
    if (const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity); !plan) {
      logger->error("Package download on {} of {} completed, but ProductInstallData was not found", id(entity),
                    packageId);
    } else {
      logger->info("Package download on {} of {} completed", id(entity), packageId);
      (void)storage().patch<ProductTask>(entity, [&](ProductTask& task) {
        task.downloadedPackageCount += 1;
        task.finishedDownloadedSize =
            fyrne::ByteSize(task.finishedDownloadedSize.value + typedResult->downloadedSize.value);
        task.downloadedSize = task.finishedDownloadedSize;
        task.downloadProgress = ratio(task.downloadedPackageCount, static_cast<double>(plan->packages.size()));
        task.downloadBps = fyrne::ByteSize();
      });
    }
    saveUserData();
    count("packageDownloadCompleted_total");
    updateTaskPhase(entity);
  }

  // A package that the download found changed on the service (another size than planned) is
  // planned with its new size, and its archive takes the name that size gives. False, with the
  // failure on the task, when the archive cannot be renamed.
  bool replanChangedPackage(EntityId entity, long long packageId, fyrne::ByteSize downloaded) {
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    const std::optional<ProductTask> task = read<ProductTask>(entity);
    if (!plan || !task) {
      return true;
    }
    const auto found = std::find_if(plan->packages.begin(), plan->packages.end(),
                                    [&](const cloud::model::Package& p) { return p.id == packageId; });
    if (found == plan->packages.end() || downloaded.value == 0 ||
        fyrne::ByteSize(found->size).value == downloaded.value) {
      return true;
    }
    cloud::model::Package changed = *found;
    changed.size = static_cast<long long>(downloaded.value);
    const fyrne::Path from = task->tempPath.append(found->archiveFileName());
    const fyrne::Path to = task->tempPath.append(changed.archiveFileName());
    if (from != to) {
      const auto& files = fyrne::vfs::NativeFileSystem::instance();
      fyrne::vfs::File archive = files->getFile(from);
      if (!archive.adapter().moveFile(files->getFile(to))) {
        model::ProductTaskError record;
        record.issues.push_back(ProductTaskIssue::kFailedToWriteToFile);
        record.relatedPath = to;
        (void)storage().assignOrUpdate(entity, record);
        logger->error("Package download on {} of {} failed with ProductTaskError: {}", id(entity), packageId,
                      model::formatProductTaskError(record));
        return false;
      }
    }
    logger->info("Package {} on {} changed on the service: {} bytes instead of {}", packageId, id(entity),
                 changed.size, found->size);
    (void)storage().patch<ProductInstallData>(entity, [&](ProductInstallData& p) {
      for (cloud::model::Package& package : p.packages) {
        if (package.id == packageId) {
          p.totalDownloadSize = fyrne::ByteSize(p.totalDownloadSize.value - fyrne::ByteSize(package.size).value +
                                                downloaded.value);
          package.size = changed.size;
        }
        p.largestDownloadSize = std::max(p.largestDownloadSize, fyrne::ByteSize(package.size));
      }
    });
    return true;
  }

  static bool isConflict(const fyrne::Error& error) {
    const auto* record = error.payload().tryGet<model::ProductTaskError>();
    return record != nullptr && std::find(record->issues.begin(), record->issues.end(),
                                          ProductTaskIssue::kDestinationFileConflict) != record->issues.end();
  }

  // Puts the step's own ProductTaskError on the task, or one with only `issue`, and logs it.
  void recordFailure(EntityId entity, long long packageId, std::string_view step, ProductTaskIssue issue,
                     const fyrne::Error& error) {
    const std::string_view what = step == "download" ? "Package download" : "Package extraction";
    if (const auto* taskError = error.payload().tryGet<model::ProductTaskError>()) {
      (void)storage().assignOrUpdate(entity, *taskError);
      logger->error("{} on {} of {} failed with ProductTaskError: {}", what, id(entity), packageId,
                    model::formatProductTaskError(*taskError));
      return;
    }
    model::ProductTaskError record;
    record.issues.push_back(issue);
    // The cause stays with the record, for the task's row to say why.
    record.requestErrorDetails = std::string(error.message());
    (void)storage().assignOrUpdate(entity, std::move(record));
    logger->error("{} on {} of {} failed with error: {}", what, id(entity), packageId, error.message());
  }

  void onExtractionStarted(const Any& action, const fyrne::ActionContext& context) {
    if (!isTaskStep(context)) {
      return;
    }
    const EntityId entity = context.entityId();
    logger->info("Package extraction on {} started", id(entity));
    const auto* typedAction = action.tryGet<actions::PerformProductTaskExtractStep>();
    FYRNE_ASSERT(typedAction != nullptr);
    const std::string key = std::to_string(typedAction->packageId);
    (void)storage().patch<model::LocalProductVariant>(
        entity, [&](model::LocalProductVariant& local) { local.extractionProtocolFileNames.erase(key); });
    updateTaskPhase(entity);
    count("packageExtractionStarted_total");
  }

  void onExtractionProgress(const Any&, const fyrne::ActionContext& context) {
    if (!isTaskStep(context)) {
      return;
    }
    const Any payload = context.progressData();
    const auto* progress = payloadOf<actions::PackageExtractProgress>(payload);
    const EntityId entity = context.entityId();
    const std::optional<ProductInstallData> plan = progress != nullptr ? read<ProductInstallData>(entity) : std::nullopt;
    if (!plan) {
      return;
    }
    const float fraction = context.progress();
    fyrne::ByteSize total;
    (void)storage().patch<ProductTask>(entity, [&](ProductTask& task) {
      task.extractionProgress = ratio(task.extractedPackageCount + static_cast<double>(fraction),
                                      static_cast<double>(plan->packages.size()));
      task.extractedSize = fyrne::ByteSize(task.finishedExtractedSize.value + progress->processedSize.value);
      task.extractedFileCount = task.finishedExtractedFileCount + progress->processedFileCount;
      total = extractedTotal(*plan, static_cast<std::size_t>(task.extractedPackageCount) + 1,
                             task.finishedExtractedSize.value + progress->totalSize.value);
    });
    settleExtractedTotal(entity, *plan, total);
  }

  // The archives' own sizes replace the declared ones as the extraction meets them.
  void settleExtractedTotal(EntityId entity, const ProductInstallData& plan, fyrne::ByteSize total) {
    if (plan.totalExtractedSize != total) {
      (void)storage().patch<ProductInstallData>(entity, [&](ProductInstallData& p) { p.totalExtractedSize = total; });
    }
  }

  void onExtractionFinished(const Any& action, const fyrne::ActionContext& context,
                            const fyrne::Result<Any>& result) {
    if (!isTaskStep(context)) {
      return;
    }
    const EntityId entity = context.entityId();
    if (!context.shouldRun()) {
      logger->info("Package extraction on {} canceled", id(entity));
      updateTaskPhase(entity);
      return;
    }
    const auto* typedAction = action.tryGet<actions::PerformProductTaskExtractStep>();
    FYRNE_ASSERT(typedAction != nullptr);
    if (!result) {
      recordFailure(entity, typedAction->packageId, "extraction", ProductTaskIssue::kExtractFailed, result.error());
      cancelStep<actions::PerformProductTaskDownloadStep>(kDownloadQueue, entity);
      // A file in the way is a question to the user, who answers it and goes on with the same
      // package; anything else rolls the task back.
      if (!isConflict(result.error())) {
        rollBackFailure(entity);
      }
      updateTaskPhase(entity);
      return;
    }
    logger->info("Package extraction on {} completed", id(entity));
    const auto* typedResult = result->tryGet<actions::PackageExtractProgress>();
    FYRNE_ASSERT(typedResult != nullptr);
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    if (!plan) {
      return;
    }
    fyrne::ByteSize total;
    (void)storage().patch<ProductTask>(entity, [&](ProductTask& task) {
      task.extractedPackageCount += 1;
      task.finishedExtractedSize =
          fyrne::ByteSize(task.finishedExtractedSize.value + typedResult->processedSize.value);
      task.extractedSize = task.finishedExtractedSize;
      task.finishedExtractedFileCount += typedResult->processedFileCount;
      task.extractedFileCount = task.finishedExtractedFileCount;
      task.extractionProgress = ratio(task.extractedPackageCount, static_cast<double>(plan->packages.size()));
      total = extractedTotal(*plan, static_cast<std::size_t>(task.extractedPackageCount),
                             task.finishedExtractedSize.value);
    });
    settleExtractedTotal(entity, *plan, total);
    const std::string key = std::to_string(typedAction->packageId);
    const std::string protocol(typedResult->protocolFilePath.fileName());
    (void)storage().patch<model::LocalProductVariant>(
        entity, [&](model::LocalProductVariant& local) { local.extractionProtocolFileNames[key] = protocol; });
    (void)checkTaskCompletion(entity);
    saveUserData();
    count("packageExtractionCompleted_total");
    updateTaskPhase(entity);
  }

  bool checkTaskCompletion(EntityId entity) {
    const std::optional<ProductTask> task = read<ProductTask>(entity);
    const std::optional<ProductInstallData> plan = read<ProductInstallData>(entity);
    if (!task || !plan) {
      return false;
    }
    FYRNE_ASSERT(static_cast<std::size_t>(task->extractedPackageCount) <= plan->packages.size(),
                 "task->extractedPackageCount <= installData->packages.size()");
    if (static_cast<std::size_t>(task->extractedPackageCount) < plan->packages.size()) {
      return false;
    }
    writeField<model::LocalProductVariant>(entity, "isComplete", true);
    // The product's card and row show its catalog record, which an installed product keeps for
    // itself: from now on it describes the version just installed.
    if (const std::optional<model::LocalProductVariant> local = read<model::LocalProductVariant>(entity)) {
      (void)storage().patch<model::ProductVariant>(entity, [&](model::ProductVariant& shown) { shown = local->variant; });
    }
    writeField<ProductTask>(entity, "finishTime",
                            std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
    writeField<ProductTask>(entity, "stage", ProductTaskStage::kCleanup);
    add<model::ProductTaskCleanupTag>(entity);
    awaitSave(entity);
    TelemetryService::Labels labels{{"versionId", std::to_string(plan->versionId)}};
    if (plan->previousLocalProductVariant) {
      labels.emplace_back("previousVersionId", std::to_string(plan->previousLocalProductVariant->versionId));
    }
    count("productDownloadCompleted_total", labels);
    return true;
  }

  void onCleanupStarted(const Any&, const fyrne::ActionContext& context) {
    if (isTaskStep(context)) {
      logger->info("Cleanup on {} started", id(context.entityId()));
    }
  }

  void onCleanupProgress(const Any&, const fyrne::ActionContext& context) {
    if (!isTaskStep(context)) {
      return;
    }
    const Any payload = context.progressData();
    if (payloadOf<actions::ProductTaskCleanupProgress>(payload) != nullptr) {
      writeField<ProductTask>(context.entityId(), "cleanupProgress", context.progress());
    }
  }

  void onCleanupFinished(const Any& action, const fyrne::ActionContext& context, const fyrne::Result<Any>& result) {
    if (!isTaskStep(context)) {
      return;
    }
    const EntityId entity = context.entityId();
    const auto* typedAction = action.tryGet<actions::PerformProductTaskCleanupStep>();
    FYRNE_ASSERT(typedAction != nullptr);
    if (!context.shouldRun()) {
      logger->info("Cleanup on {} canceled ", id(entity));
    } else if (!result) {
      logger->error("Cleanup on {} finished with error: {}", id(entity), result.error().message());
    } else {
      logger->info("Cleanup on {} completed", id(entity));
      std::optional<bool> converted;
      if (const bool* held = result->tryGet<bool>()) {
        converted = *held;
      } else if (const auto* wrapped = result->tryGet<std::optional<bool>>()) {
        converted = *wrapped;
      }
      const std::optional<model::LocalProductVariant> local = read<model::LocalProductVariant>(entity);
      if (typedAction->rollBackOnly) {
        // A cancel since then has the next cleanup end the task.
        if (rollingBack(entity)) {
          finishRollback(entity, converted.value_or(false));
        }
      } else if (converted.value_or(false) && local && local->isComplete) {
        add<model::ProductTaskCompletedTag>(entity);
      } else {
        // An update rolled back: the card and row describe the version returned to again, as
        // they came to describe the new one at completion (a restart meanwhile gave them the
        // record of the unfinished version).
        if (local && local->isComplete) {
          (void)storage().patch<model::ProductVariant>(entity,
                                                       [&](model::ProductVariant& shown) { shown = local->variant; });
        }
        remove<ProductTask>(entity);
      }
    }
    updateTaskPhase(entity);
    updateLocalProductTags(entity);
    saveUserData();
  }

  void registerStepHandlers() {
    // Connecting again replaces an earlier connection of the same handler.
    connections.clear();
    const fyrne::TypeId download = typeInfo<actions::PerformProductTaskDownloadStep>().id;
    const fyrne::TypeId extract = typeInfo<actions::PerformProductTaskExtractStep>().id;
    const fyrne::TypeId cleanup = typeInfo<actions::PerformProductTaskCleanupStep>().id;
    fyrne::ActionRunner& r = runner();
    connections.emplace_back(r.onActionStarted(download).connect<&Pimpl::onDownloadStarted>(*this));
    connections.emplace_back(r.onActionProgress(download).connect<&Pimpl::onDownloadProgress>(*this));
    connections.emplace_back(r.onActionFinished(download).connect<&Pimpl::onDownloadFinished>(*this));
    connections.emplace_back(r.onActionStarted(extract).connect<&Pimpl::onExtractionStarted>(*this));
    connections.emplace_back(r.onActionProgress(extract).connect<&Pimpl::onExtractionProgress>(*this));
    connections.emplace_back(r.onActionFinished(extract).connect<&Pimpl::onExtractionFinished>(*this));
    connections.emplace_back(r.onActionStarted(cleanup).connect<&Pimpl::onCleanupStarted>(*this));
    connections.emplace_back(r.onActionProgress(cleanup).connect<&Pimpl::onCleanupProgress>(*this));
    connections.emplace_back(r.onActionFinished(cleanup).connect<&Pimpl::onCleanupFinished>(*this));
    const fyrne::TypeId save = typeInfo<actions::DoSaveUserData>().id;
    connections.emplace_back(r.onActionStarted(save).connect<&Pimpl::onSaveStarted>(*this));
    connections.emplace_back(r.onActionFinished(save).connect<&Pimpl::onSaveFinished>(*this));
  }

  void onStatusRecorded() {
    statusObserver.flush();
    if (!statusObserver.updated().empty()) {
      onAppStatusChanged();
    }
  }
};

TaskController::TaskController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                               TelemetryService* telemetry)
    : m_pimpl(std::make_shared<Pimpl>()) {
  m_pimpl->services = context;
  m_pimpl->logger = std::move(logger);
  m_pimpl->telemetry = telemetry;
}

TaskController::~TaskController() {
  // The signal connections go before the observers they might be called through.
  m_pimpl->connections.clear();
}

fyrne::Result<fyrne::Nothing> TaskController::initialize() {
  Pimpl& p = *m_pimpl;
  p.runner().setQueueLimit(kDownloadQueue, static_cast<int>(kDownloadLimit));
  p.runner().setQueueLimit(kExtractQueue, 1);
  p.registerActionHooks(m_pimpl);
  p.registerStepHandlers();

  fyrne::Storage& storage = p.storage();
  p.root = storage.assure<fyrne::core::SingletonTag>().first;
  const fyrne::TypeSet tasks{typeInfo<ProductTask>().id};
  p.taskObserver.connect(&storage, p.root, tasks, fyrne::TypeSet{}, fyrne::ObserverScope::kChildren);
  // Tasks already in the storage count as new at the first tick.
  (void)p.taskObserver.validate();
  Pimpl* self = &p;
  const auto byQueueOrder = [self](EntityId a, EntityId b) {
    const auto order = [self](EntityId entity) {
      auto value = self->storage().getField<&ProductTask::queueOrder>(entity);
      return value ? *value : 0;
    };
    return order(a) < order(b);
  };
  p.runnable.connect(&storage, p.root, tasks,
                     fyrne::TypeSet{typeInfo<model::ProductTaskError>().id,
                                    typeInfo<model::ProductTaskCompletedTag>().id,
                                    typeInfo<model::ProductTaskSuspendedTag>().id},
                     byQueueOrder);
  p.cleanups.connect(&storage, p.root, fyrne::TypeSet{typeInfo<ProductTask>().id, typeInfo<model::ProductTaskCleanupTag>().id},
                     fyrne::TypeSet{typeInfo<model::ProductTaskCompletedTag>().id}, byQueueOrder);
  p.statusObserver.setStorage(&storage);
  p.statusObserver.connect(p.root, typeInfo<model::AppState>().id,
                           typeInfo<model::AppState>().getField("status").id, fyrne::ObserverScope::kSelf);
  p.connections.emplace_back(p.statusObserver.onChange().connect<&Pimpl::onStatusRecorded>(p));
  return fyrne::Nothing{};
}

void TaskController::onProductTasksChanged() { m_pimpl->onProductTasksChanged(); }
void TaskController::onAppStatusChanged() { m_pimpl->onAppStatusChanged(); }
bool TaskController::tryStartDownload(fyrne::EntityId entity) { return m_pimpl->tryStartDownload(entity); }
bool TaskController::tryStartExtraction(fyrne::EntityId entity) { return m_pimpl->tryStartExtraction(entity); }
bool TaskController::tryStartCleanup(fyrne::EntityId entity) { return m_pimpl->tryStartCleanup(entity); }
void TaskController::updateTaskPhase(fyrne::EntityId entity) { m_pimpl->updateTaskPhase(entity); }
void TaskController::startTask(fyrne::EntityId entity) { m_pimpl->startTask(entity); }
void TaskController::suspendTask(fyrne::EntityId entity) { m_pimpl->suspendTask(entity); }
void TaskController::cancelTask(fyrne::EntityId entity) { m_pimpl->cancelTask(entity); }
bool TaskController::checkTaskCompletion(fyrne::EntityId entity) { return m_pimpl->checkTaskCompletion(entity); }

void TaskController::shutdown() {
  Pimpl& p = *m_pimpl;
  for (std::string_view queue : {kDownloadQueue, kExtractQueue}) {
    p.runner().cancelQueue(queue, true);
    // The advance removes the ended actions and delivers their handlers now, while the
    // controller still exists, rather than in a tick after it is gone.
    p.runner().getQueue(queue).update();
  }
}

}  // namespace qeth::app
