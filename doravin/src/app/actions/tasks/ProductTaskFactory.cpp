/*
 * Checks whether a product variant can be downloaded or updated and, when it can, writes the
 * resulting task onto the product's entity. prepare fixes the version, the packages and their
 * sizes; validate builds on these to choose folders, gather issues and store the plan; createTask
 * writes the records that validate filled in. The steps hand their results on through the
 * factory's members, so a later step is only meaningful after the earlier one succeeded. Problems
 * the user can act on are collected as issues in one error, while broken data ends a step at once
 * with an InternalError.
 */
#include "app/actions/tasks/ProductTaskFactory.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/localproducts/GetCombinedInstallPath.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/actions/tasks/TaskStepLimits.h"
#include "app/actions/tasks/UsableFolder.h"
#include "app/model/DownloadSettings.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "cloud/actions/ApiGetPackageFiles.h"
#include "cloud/actions/ApiGetPackages.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app {
namespace {

using actions::isUsableFolder;
using actions::kSpaceMargin;

// The catalog record of a variant as it describes the one version installed: that version's
// text, id, counts, extracted size and release date (the earliest and the latest, as a catalog
// listing only that version gives them). The card of an installed product shows this record.
model::ProductVariant describeVersion(model::ProductVariant variant, const model::ProductVariantVersion& version) {
  // The parameter is a copy, so the stored catalog record stays as it is. The two counts keep the
  // catalog's value when the version gives none.
  variant.latestVersion = version.versionStr;
  variant.latestVersionId = version.versionId;
  variant.totalFileCount = version.totalFiles.value_or(variant.totalFileCount);
  variant.totalAssetCount = version.totalAssets.value_or(variant.totalAssetCount);
  variant.totalExtractedSize = version.totalExtractedSize;
  variant.latestReleaseDate = version.releaseDate;
  variant.earliestReleaseDate = version.releaseDate;
  return variant;
}

using cloud::model::Package;
using fyrne::ByteSize;

// Paths longer than this need the system's long-path support.
constexpr std::size_t kClassicPathLimit = 260;

fyrne::Error refusal(std::string_view text) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, text)));
}

fyrne::vfs::File nativeFile(const fyrne::Path& path) { return fyrne::vfs::NativeFileSystem::instance()->getFile(path); }

// Copies the component out of storage, so the result is a snapshot that later storage writes do
// not change. A missing component and one without a value both give nullopt.
template <typename T>
std::optional<T> read(fyrne::Storage& storage, fyrne::EntityId entity) {
  auto component = storage.get<T>(entity);
  if (!component || component->value() == nullptr) {
    return std::nullopt;
  }
  return *component->value();
}

}  // namespace

ProductTaskFactory::ProductTaskFactory(fyrne::ActionContext& context, fyrne::EntityHandle entity,
                                       actions::CreateProductTask settings)
    : m_context(context), m_entity(std::move(entity)), m_settings(std::move(settings)) {}

fyrne::Result<fyrne::Nothing> ProductTaskFactory::prepare() {
  // The kind must be known here because everything after this splits only into update and not
  // update; an unknown kind would otherwise be planned as a download.
  if (m_settings.taskKind == ProductTaskKind::kUnknown) {
    return refusal("Invalid product task");
  }
  m_isUpdate = m_settings.taskKind == ProductTaskKind::kUpdate;
  fyrne::Storage& storage = *m_context.storage();
  const fyrne::EntityId entity = m_entity.entity();
  const fyrne::EntityId root = actions::getAppEntity(m_context);
  if (storage.getParent(entity) != root) {
    return refusal("Product does not belong to user root");
  }
  // Creates the settings when the root has none yet; validate reads them later and asserts that
  // they are there.
  if (!storage.getOrAssign<model::DownloadSettings>(root)) {
    return refusal("Invalid application data");
  }
  // A version given in the settings wins over the one recorded on the entity as available.
  if (m_settings.version) {
    m_chosenVersion = *m_settings.version;
  } else if (auto available = read<model::AvailableProductVariantVersion>(storage, entity)) {
    m_chosenVersion = std::move(*available);
  } else {
    return refusal("Product not available for download");
  }
  // The record carries the variant id twice. The new local product takes the outer one, while the
  // packages are requested through the inner version, so the two must agree.
  if (m_chosenVersion.variantId != m_chosenVersion.version.variantId) {
    return refusal("Invalid application data");
  }
  const std::optional<model::ProductVariant> variant = read<model::ProductVariant>(storage, entity);
  if (!variant) {
    return refusal("Product not found");
  }
  if (m_isUpdate) {
    const auto local = read<model::LocalProductVariant>(storage, entity);
    if (!local) {
      return refusal("Local product not found");
    }
    // Both comparisons together make the installed, the catalog and the chosen variant one and the
    // same, so an update cannot put another variant into the installed folder.
    if (local->variantId != variant->variantId || local->variantId != m_chosenVersion.variantId) {
      return refusal("Invalid application data");
    }
  }
  if (storage.has(entity, fyrne::typeInfo<model::ProductTask>().id)) {
    // Only a task known to be complete may be replaced. A phase that cannot be read counts as a
    // task still in place.
    auto phase = storage.getField<&model::ProductTask::phase>(entity);
    if (!phase || *phase != ProductTaskPhase::kComplete) {
      model::ProductTaskError exists;
      exists.issues.push_back(ProductTaskIssue::kTaskAlreadyExists);
      return fyrne::Error(fyrne::Any(std::move(exists)));
    }
  }

  const model::ProductVariantVersion& version = m_chosenVersion.version;
  // validate stores the plan before it decides about the issues, so a second run, made after the
  // user has answered them, finds the packages and the archive root here. Only these two are
  // reused; sizes and folders are worked out again below.
  const auto stored = read<model::ProductInstallData>(storage, entity);
  if (stored && stored->versionId == version.versionId && !stored->packages.empty()) {
    // A check repeated for the same version asks the cloud nothing.
    m_installData.packages = stored->packages;
    m_installData.archiveRootPath = stored->archiveRootPath;
  } else {
    auto packages = m_context.run(cloud::actions::ApiGetPackages{version.versionId}, root);
    if (!packages) {
      return packages.error();
    }
    // A task without packages would never download, extract or clean up: it would stay pending.
    if (packages->empty()) {
      return refusal("Product version has no packages");
    }
    // The packages must be in the plan before the next call, because findArchiveRoot walks them
    // there.
    m_installData.packages = std::move(*packages);
    m_installData.archiveRootPath = findArchiveRoot(*variant);
  }
  m_installData.versionId = version.versionId;
  m_installData.versionStr = version.versionStr;

  // The totals feed the content space check and the largest archive feeds the temporary space
  // check. Without an extracted size a package counts with its archive size: archives of 100 and
  // 300 bytes, the first extracting to 250 and the second without a figure, give 300 as largest,
  // 400 to download and 550 extracted.
  for (const Package& package : m_installData.packages) {
    m_installData.maxPathLength = std::max({m_installData.maxPathLength, package.fileMaxPathLength.value_or(0),
                                            package.fileDirectoryMaxPathLength.value_or(0)});
    const ByteSize size(package.size);
    m_installData.largestDownloadSize = std::max(m_installData.largestDownloadSize, size);
    m_installData.totalDownloadSize.value += size.value;
    m_installData.totalExtractedSize.value += ByteSize(package.extractedSize.value_or(package.size)).value;
  }

  // Only the part of the task known by now is filled in; validate adds the temporary and install
  // folders.
  m_newTask.startTime = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  m_newTask.kind = m_settings.taskKind;
  m_newTask.stage = ProductTaskStage::kProcess;
  m_newTask.phase = ProductTaskPhase::kPending;
  m_newTask.existingFilesPolicy = m_settings.existingFilesPolicy;
  m_newTask.removePreviousVersionFiles = false;
  // Set last, so after a failed prepare the flag stays false and the assertion at the start of
  // validate catches the wrong call order.
  m_prepared = true;
  return fyrne::Nothing{};
}

fyrne::Path ProductTaskFactory::findArchiveRoot(const model::ProductVariant& variant) {
  const fyrne::Path top("/");
  if (variant.isBundlePart) {
    return top;
  }
  const fyrne::EntityId root = actions::getAppEntity(m_context);
  fyrne::Path archiveRoot;
  // Each listing is combined with the root found so far. Once that root has no segments left,
  // further listings could not make it any deeper, so the remaining requests are spared.
  for (const Package& package : m_installData.packages) {
    auto files = m_context.run(cloud::actions::ApiGetPackageFiles{package.id}, root);
    if (!files) {
      break;
    }
    archiveRoot = actions::getCommonRootPath(*files, archiveRoot);
    if (archiveRoot.segmentCount() == 0) {
      break;
    }
  }
  // The path is still invalid when no listing contributed to it; the plan then gets the top folder
  // instead.
  return archiveRoot.valid() ? archiveRoot : top;
}

// An accepted issue stays in the list and is only counted besides. validate compares the two
// numbers: with two issues and one accepted, 2 > 1 gives an error; with both accepted, 2 > 2 is
// false and the task may go on. Blocking issues are raised without acceptance, and the caller also
// clears m_startable.
void ProductTaskFactory::raise(ProductTaskIssue issue, bool accepted) {
  m_error.issues.push_back(issue);
  if (accepted) {
    ++m_acceptedIssueCount;
  }
}

void ProductTaskFactory::checkEmpty(const fyrne::vfs::File& folder) {
  std::vector<fyrne::vfs::File> children;
  folder.getChildren(children);
  // Ignored archive entries do not make a folder count as filled, nor does an entry that is
  // neither file nor directory.
  const bool counted = std::any_of(children.begin(), children.end(), [](const fyrne::vfs::File& child) {
    return !actions::isIgnoredArchiveEntry(child) && (child.isFile() || child.isDirectory());
  });
  if (counted) {
    raise(ProductTaskIssue::kDestinationPathExistsAndNotEmpty, m_settings.ignoreDestinationNotEmpty);
  }
}

// Problems with the folders are raised and the method still returns success, so that validate can
// go on and report them together with the others. Only a path that cannot be formed is returned as
// an error.
fyrne::Result<fyrne::Nothing> ProductTaskFactory::validateDownload(const model::ProductVariant& variant,
                                                                   fyrne::vfs::File& spaceFolder, bool& hasSpaceFolder,
                                                                   ProductFolderStructure defaultStructure) {
  const fyrne::Path base =
      m_settings.customContentPath ? *m_settings.customContentPath : m_context.run(actions::GetContentPath{true});
  const fyrne::vfs::File baseFolder = nativeFile(base);
  if (!isUsableFolder(baseFolder)) {
    // hasSpaceFolder stays false on this way out, so validate skips the content space check, and
    // the empty install path adds nothing to the path length.
    m_startable = false;
    raise(ProductTaskIssue::kInvalidBasePath);
    m_newTask.installPath = fyrne::Path();
    return fyrne::Nothing{};
  }
  const fyrne::EntityId entity = m_entity.entity();
  const fyrne::Path installPath = m_context.run(
      actions::GetCombinedInstallPath{base, m_settings.folderStructure.value_or(defaultStructure)}, entity);
  if (!installPath.valid()) {
    m_startable = false;
    return refusal(fmt::format("Failed to construct install path for product variant {}", m_chosenVersion.variantId));
  }
  m_newTask.installPath = installPath;

  // A part of a bundle goes beside the installed parts of its bundle.
  bool skipEmptinessScan = false;
  if (variant.isBundlePart) {
    if (auto part = actions::findInstalledBundlePart(m_context, entity, variant.productId)) {
      const auto partLocal = read<model::LocalProductVariant>(*m_context.storage(), *part);
      // Files of the sibling parts are expected in the shared folder, so it is not scanned for
      // being empty. With another folder chosen, the siblings' folder is offered as a suggestion,
      // and the user may still insist on the choice.
      if (partLocal && partLocal->installPath == installPath) {
        skipEmptinessScan = true;
      } else if (partLocal) {
        m_error.suggestedPath = partLocal->installPath;
        raise(ProductTaskIssue::kDestinationPathDiffersFromExistingBundleProduct, m_settings.ignoreDifferentBundlePath);
      }
    }
  }
  // This runs before the folder is looked at on disk, so a folder recorded for another product is
  // refused even when it does not exist at the moment.
  if (auto other = actions::findLocalProductByInstallPath(m_context, installPath, entity,
                                                          variant.isBundlePart ? variant.productId : 0)) {
    m_startable = false;
    m_error.relatedEntity = *other;
    raise(ProductTaskIssue::kDestinationPathConflictWithOtherProduct);
  }

  const fyrne::vfs::File destination = nativeFile(installPath);
  FYRNE_ASSERT(destination.path().valid(), "destDir.isValid()");
  hasSpaceFolder = true;
  // A folder still to be created has no free space to ask for, so the base folder above it is
  // measured instead.
  if (!destination.exists()) {
    spaceFolder = baseFolder;
    return fyrne::Nothing{};
  }
  spaceFolder = destination;
  // At most one of these three issues is raised: the emptiness scan is reached only for a
  // directory that passed the checks before it.
  if (!destination.isDirectory()) {
    m_startable = false;
    raise(ProductTaskIssue::kDestinationPathExistsAndNotADirectory);
  } else if (!destination.isExecutable()) {
    m_startable = false;
    raise(ProductTaskIssue::kDestinationPathExistsAndNotWritable);
  } else if (!skipEmptinessScan) {
    checkEmpty(destination);
  }
  return fyrne::Nothing{};
}

// Gathers as many issues as it can before deciding. isStartable may be true although this returns
// an error: the open issues are then ones that a setting can accept, while those that no setting
// can lift clear m_startable.
fyrne::Result<fyrne::Nothing> ProductTaskFactory::validate() {
  FYRNE_ASSERT(m_prepared, "false");
  m_startable = true;
  fyrne::Storage& storage = *m_context.storage();
  const fyrne::EntityId entity = m_entity.entity();
  const fyrne::EntityId root = actions::getAppEntity(m_context);
  (void)storage.getOrAssign<model::DownloadSettings>(root);
  const auto downloadSettings = read<model::DownloadSettings>(storage, root);
  FYRNE_ASSERT(downloadSettings.has_value(), "downloadSettings");
  const auto variant = read<model::ProductVariant>(storage, entity);
  FYRNE_ASSERT(variant.has_value(), "variant");
  const auto local = read<model::LocalProductVariant>(storage, entity);
  const long long versionId = m_chosenVersion.version.versionId;

  // The archives go where no one else can put or replace a file: the chosen folder when it is
  // the user's alone, else its private subfolder.
  m_newTask.tempPath = m_context.run(actions::GetTempPathW{true});
  // Starts as an error, so that an unusable folder and a failed request for the private one end in
  // the same check below.
  fyrne::Result<fyrne::Path> privateTemp = fyrne::Error("No temporary folder");
  if (isUsableFolder(nativeFile(m_newTask.tempPath))) {
    privateTemp = fyrne::vfs::NativeFileSystem::instance()->getPrivateFolder(m_newTask.tempPath);
    if (privateTemp) {
      m_newTask.tempPath = *privateTemp;
    }
  }
  // The path may have been replaced by its private counterpart just above, so the folder finally
  // used is checked again.
  const fyrne::vfs::File tempFolder = nativeFile(m_newTask.tempPath);
  if (!privateTemp || !isUsableFolder(tempFolder)) {
    m_startable = false;
    raise(ProductTaskIssue::kInvalidTempPath);
  } else {
    // Room is required for the largest archive plus the margin, not for all archives together.
    // Both figures are set even when the space suffices, so an error about another issue carries
    // them too.
    m_error.requiredTempSpace = ByteSize(m_installData.largestDownloadSize.value + kSpaceMargin);
    m_error.availableTempSpace = ByteSize(tempFolder.freeSpace());
    if (m_error.availableTempSpace < m_error.requiredTempSpace) {
      raise(ProductTaskIssue::kInsufficientTempSpace, m_settings.ignoreInsufficientSpace);
    }
  }

  fyrne::vfs::File spaceFolder = fyrne::vfs::File::invalid();
  bool hasSpaceFolder = false;
  if (m_isUpdate) {
    FYRNE_ASSERT(local.has_value(), "existingLocalVariant");
    // An update stays in the installed folder, whatever the settings say.
    m_newTask.installPath = local->installPath;
    const fyrne::vfs::File installed = nativeFile(local->installPath);
    if (!isUsableFolder(installed)) {
      m_startable = false;
      raise(ProductTaskIssue::kInvalidDestinationPath);
    } else {
      spaceFolder = installed;
      hasSpaceFolder = true;
      checkEmpty(installed);
      // The cleanup removes what the installed version's protocols list and the new version's do
      // not, so those protocols are checked against the installed version's packages (which the
      // check fetches). The new version's packages would rename the installed record's protocols
      // to listings of the new files, and the previous version's files would stay.
      if (local->versionId != versionId &&
          !m_context.run(actions::VerifyOrRestoreExtractionProtocols{}, entity)) {
        raise(ProductTaskIssue::kMissingExtractionProtocols, m_settings.ignoreMissingExtractionProtocols);
      }
    }
    // Read again: a restore above renamed the installed version's protocols.
    const auto installedNow = read<model::LocalProductVariant>(storage, entity);
    FYRNE_ASSERT(installedNow.has_value(), "existingLocalVariant");
    // createTask overwrites the entity's LocalProductVariant, so the plan must keep this copy of
    // the installed record.
    m_installData.previousLocalProductVariant = *installedNow;
    // Only an update takes over this setting; for a download the value stays false, as prepare
    // left it.
    m_newTask.removePreviousVersionFiles = m_settings.removePreviousVersionFiles;
  } else if (auto planned =
                 validateDownload(*variant, spaceFolder, hasSpaceFolder, downloadSettings->defaultFolderStructure);
             !planned) {
    return planned.error();
  }
  // Copied only now, because both folders are settled just above.
  m_installData.tempPath = m_newTask.tempPath;
  m_installData.installPath = m_newTask.installPath;

  if (hasSpaceFolder) {
    m_error.requiredContentSpace = ByteSize(m_installData.totalExtractedSize.value + kSpaceMargin);
    m_error.availableContentSpace = ByteSize(spaceFolder.freeSpace());
    if (m_error.availableContentSpace < m_error.requiredContentSpace) {
      raise(ProductTaskIssue::kInsufficientContentSpace, m_settings.ignoreInsufficientSpace);
    }
  }

  // Filled in here but written only by createTask, so a check alone does not change the installed
  // product's version. The record starts as incomplete.
  m_newLocalVariant.variantId = m_chosenVersion.variantId;
  m_newLocalVariant.partnerId = m_chosenVersion.partnerId;
  m_newLocalVariant.versionId = versionId;
  m_newLocalVariant.versionStr = m_chosenVersion.version.versionStr;
  m_newLocalVariant.variant = describeVersion(*variant, m_chosenVersion.version);
  m_newLocalVariant.installPath = m_newTask.installPath;
  m_newLocalVariant.isComplete = false;

  const fyrne::Path& installPath = m_newTask.installPath;
  // Adds the install folder, one separator and the longest path inside the packages. A folder text
  // of 200 with a package path of 59 gives 260 and passes; with 60 it gives 261 and needs
  // long-path support.
  const std::size_t longest = (installPath.valid() ? installPath.text().size() : 0) +
                              static_cast<std::size_t>(std::max(m_installData.maxPathLength, 0)) + 1;
  if (longest > kClassicPathLimit && !fyrne::vfs::NativeFileSystem::isLongPathsEnabled()) {
    raise(ProductTaskIssue::kLongPathSupportIsRequired);
    m_startable = false;
  }

  (void)storage.assignOrUpdate(entity, m_installData);
  // A cancelled run returns a plain error instead of the gathered issues; the plan has been stored
  // by then.
  if (!m_context.tick()) {
    m_startable = false;
    return fyrne::Error("Action was canceled");
  }
  if (m_error.issues.size() > static_cast<std::size_t>(m_acceptedIssueCount)) {
    return fyrne::Error(fyrne::Any(m_error));
  }
  // Asked only when no unaccepted issue is left, so the confirmation never hides a real problem.
  // m_startable is left alone, since allowDefaults lifts this issue.
  if (downloadSettings->alwaysAskForLocation && !m_settings.allowDefaults) {
    raise(ProductTaskIssue::kMustProvideLocation);
    return fyrne::Error(fyrne::Any(m_error));
  }
  return fyrne::Nothing{};
}

fyrne::Result<fyrne::Nothing> ProductTaskFactory::createTask() {
  fyrne::Storage& storage = *m_context.storage();
  const fyrne::EntityId entity = m_entity.entity();
  // The file decisions of a finished task answered its own conflicts, not the new task's.
  for (const fyrne::TypeId tag : {fyrne::typeInfo<model::ProductTaskCompletedTag>().id,
                                  fyrne::typeInfo<model::ProductTaskSuspendedTag>().id,
                                  fyrne::typeInfo<model::ProductTaskCleanupTag>().id,
                                  fyrne::typeInfo<model::FileConflictResolutionData>().id}) {
    (void)storage.remove(entity, tag);
  }
  // The local product goes first: whoever sees the new task finds it.
  if (!storage.assignOrUpdate(entity, m_newLocalVariant)) {
    return refusal("A Storage operation failed unexpectedly");
  }
  // Replaces the finished task that prepare let pass. The plan itself is already on the entity,
  // stored by validate.
  if (!storage.assignOrUpdate(entity, m_newTask)) {
    return refusal("A Storage operation failed unexpectedly");
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app
