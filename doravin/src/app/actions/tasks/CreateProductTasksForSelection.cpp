#include "app/actions/tasks/CreateProductTasksForSelection.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "app/actions/Util.h"
#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/ProductTaskFactory.h"
#include "app/actions/tasks/TaskStepLimits.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {
namespace {

using fyrne::ByteSize;

template <typename T>
bool has(const fyrne::Storage& storage, fyrne::EntityId entity) {
  return storage.has(entity, fyrne::typeInfo<T>().id);
}

// Whether a selected product gets a factory: no task on it yet, a version to install, and an
// installation state that suits the task kind.
bool isCandidate(const fyrne::Storage& storage, fyrne::EntityId product, ProductTaskKind kind) {
  if (has<model::ProductTask>(storage, product) || !has<model::AvailableProductVariantVersion>(storage, product)) {
    return false;
  }
  const bool installed = has<model::ProductInstalledTag>(storage, product);
  if (kind == ProductTaskKind::kDownload) {
    return !installed;
  }
  return installed && has<model::ProductUpdateAvailableTag>(storage, product);
}

// Prepares and validates one product: its result, or the error that ends the run. Only a
// ProductTaskError is a finding about the product.
fyrne::Result<model::ProductTaskPreparationResult> evaluate(ProductTaskFactory& factory) {
  model::ProductTaskPreparationResult result;
  fyrne::Result<fyrne::Nothing> prepared = factory.prepare();
  fyrne::Result<fyrne::Nothing> outcome = prepared ? factory.validate() : prepared;
  if (outcome) {
    FYRNE_ASSERT(factory.isStartable(), "factory.isStartable()");
    result.canStart = true;
    return result;
  }
  const auto* findings = outcome.error().payload().tryGet<model::ProductTaskError>();
  if (findings == nullptr) {
    return outcome.error();
  }
  result.errorKind = ProductTaskErrorKind::kTaskError;
  result.issues = findings->issues;
  result.canStart = prepared && factory.isStartable();
  return result;
}

// The free bytes of the volume that holds `path`.
ByteSize freeSpaceAt(const fyrne::Path& path) {
  return ByteSize(fyrne::vfs::NativeFileSystem::instance()->getFile(path).freeSpace());
}

}  // namespace

fyrne::Result<fyrne::Nothing> CreateProductTasksForSelection::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  if (taskKind == ProductTaskKind::kUnknown) {
    return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, "Invalid product task")));
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = context.entityId();
  if (doCreateTasks) {
    (void)storage.removeFromChildren(root, fyrne::typeInfo<model::ProductTaskPreparationResult>().id);
  }

  CreateProductTask settings;
  settings.taskKind = taskKind;
  settings.customContentPath = customContentPath;
  settings.folderStructure = folderStructure;
  settings.existingFilesPolicy = existingFilesPolicy;
  settings.removePreviousVersionFiles = removePreviousVersionFiles;
  settings.ignoreInsufficientSpace = ignoreInsufficientSpace;
  settings.ignoreDestinationNotEmpty = ignoreDestinationNotEmpty;
  settings.ignoreDifferentBundlePath = ignoreDifferentBundlePath;
  settings.allowDefaults = allowDefaults;
  settings.doCreateTask = doCreateTasks;

  // Ordered by entity id: the products are evaluated, and their tasks created, in this order.
  std::map<fyrne::EntityId, ProductTaskFactory> factories;
  for (const fyrne::EntityHandle& product : storage.view<model::ProductSelectedTag>(root)) {
    if (isCandidate(storage, product.entity(), taskKind)) {
      factories.try_emplace(product.entity(), context, product, settings);
    }
  }
  if (factories.empty()) {
    return fyrne::Nothing{};
  }

  model::ProductTaskCreationProgress progress;
  progress.totalItemCount = static_cast<int>(factories.size());
  // Each issue once, in the order first seen.
  fyrne::DenseSet<ProductTaskIssue> issues;
  model::ProductTaskError space;
  // A failing run first hands over what it changed so far: a failed run's staged changes would
  // be dropped, yet the results of the products evaluated before the failure (and tasks already
  // created) must stay.
  const auto failKeepingChanges = [&context](fyrne::Error error) {
    (void)context.tick();
    return error;
  };
  for (auto& [product, factory] : factories) {
    fyrne::Result<model::ProductTaskPreparationResult> result = evaluate(factory);
    if (!result) {
      return failKeepingChanges(result.error());
    }
    issues.insert(result->issues.begin(), result->issues.end());
    (void)storage.assignOrUpdate(product, std::move(*result));
    if (factory.isStartable()) {
      space.requiredContentSpace.value += factory.installData().totalExtractedSize.value;
      space.requiredTempSpace = std::max(space.requiredTempSpace, factory.installData().largestDownloadSize);
      ++progress.validItemCount;
    }
    ++progress.processedItemCount;
    progress.progress = static_cast<float>(progress.processedItemCount) / static_cast<float>(progress.totalItemCount);
    if (context.secondsSinceLastProgress() >= kReportInterval) {
      context.setProgress(progress.progress, fyrne::Any(progress));
    }
    if (!context.shouldRun()) {
      return failKeepingChanges(fyrne::Error("Action was canceled"));
    }
  }

  // The temporary folder holds one archive at a time; the content folder all of them.
  space.requiredContentSpace.value += kSpaceMargin;
  space.requiredTempSpace.value += kSpaceMargin;
  space.availableTempSpace = freeSpaceAt(context.run(GetTempPathW{true}));
  space.availableContentSpace = freeSpaceAt(customContentPath ? *customContentPath : context.run(GetContentPath{true}));
  // Checked whatever ignoreInsufficientSpace says: that flag is for each product alone.
  if (space.availableContentSpace < space.requiredContentSpace) {
    issues.insert(ProductTaskIssue::kInsufficientContentSpace);
  }
  if (space.availableTempSpace < space.requiredTempSpace) {
    issues.insert(ProductTaskIssue::kInsufficientTempSpace);
  }

  // Hands the results over to the main thread before the run ends.
  if (!context.tick()) {
    return fyrne::Error("Action was canceled");
  }
  if (!issues.empty()) {
    space.issues.assign(issues.begin(), issues.end());
    return fyrne::Error(fyrne::Any(std::move(space)));
  }
  if (!doCreateTasks) {
    return fyrne::Nothing{};
  }
  // Every startable product gets its task; a product that could not get one fails the run, so
  // that the user learns of it. The tasks made stay (running the selection again passes over
  // them).
  std::optional<fyrne::Error> firstFailure;
  for (auto& [product, factory] : factories) {
    if (!factory.isStartable()) {
      continue;
    }
    if (auto created = factory.createTask(); !created && !firstFailure) {
      firstFailure = created.error();
    }
  }
  if (firstFailure) {
    return failKeepingChanges(std::move(*firstFailure));
  }
  return fyrne::Nothing{};
}

void CreateProductTasksForSelection::bindFields(fyrne::TypeBuilder<CreateProductTasksForSelection>& t) {
  t.bindField<&CreateProductTasksForSelection::taskKind>("taskKind");
  t.bindField<&CreateProductTasksForSelection::customContentPath>("customContentPath");
  t.bindField<&CreateProductTasksForSelection::folderStructure>("folderStructure");
  t.bindField<&CreateProductTasksForSelection::existingFilesPolicy>("existingFilesPolicy");
  t.bindField<&CreateProductTasksForSelection::removePreviousVersionFiles>("removePreviousVersionFiles");
  t.bindField<&CreateProductTasksForSelection::ignoreInsufficientSpace>("ignoreInsufficientSpace");
  t.bindField<&CreateProductTasksForSelection::ignoreDestinationNotEmpty>("ignoreDestinationNotEmpty");
  t.bindField<&CreateProductTasksForSelection::ignoreDifferentBundlePath>("ignoreDifferentBundlePath");
  t.bindField<&CreateProductTasksForSelection::ignoreDifferentUpdatePath>("ignoreDifferentUpdatePath");
  t.bindField<&CreateProductTasksForSelection::allowDefaults>("allowDefaults");
  t.bindField<&CreateProductTasksForSelection::doCreateTasks>("doCreateTasks");
}

}  // namespace qeth::app::actions
