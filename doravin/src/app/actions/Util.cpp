/*
 * Gates actions before they touch data and holds the lookups and conversions they share.
 * checkActionPreconditions reads the application status from the singleton root entity, then
 * passes the context's entity to checkEntityRequirement, which turns a non-empty message into an
 * error. The same root is where the searches for local products start. Two converters build app
 * records from cloud details, and two lookups read the per-file decisions kept on a task. The rest
 * works on paths: archive entries to ignore, the common folder of package files and the place of a
 * protocol file.
 */
#include "app/actions/Util.h"

#include <initializer_list>
#include <string_view>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/ByteSize.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions {
namespace {

using common::model::InternalError;
using fyrne::LogLevel;

// The message travels inside an InternalError, so whoever receives the error can also read its
// severity.
fyrne::Error refusal(LogLevel severity, std::string_view message) {
  return fyrne::Error(fyrne::Any(InternalError(severity, message)));
}

// Whether the entity has every component of `types`; no when the storage is gone.
bool hasAll(const fyrne::EntityHandle& entity, std::initializer_list<fyrne::TypeId> types) {
  // The liveness test has to come first: storage() is dereferenced only when it succeeds.
  return entity.isStorageAlive() && entity.storage()->hasAll(entity.entity(), fyrne::TypeSet(types));
}

// The phase of the entity's task; kComplete when it cannot be read (no task, storage gone).
ProductTaskPhase taskPhase(const fyrne::EntityHandle& entity) {
  if (!entity.isStorageAlive()) {
    return ProductTaskPhase::kComplete;
  }
  auto phase = entity.storage()->getField<&model::ProductTask::phase>(entity.entity());
  return phase ? *phase : ProductTaskPhase::kComplete;
}

// The task's per-file decisions; none without the component (or when the storage is gone).
std::optional<model::FileConflictResolutionData> fileConflictResolutionData(const fyrne::EntityHandle& task) {
  if (!task.isStorageAlive()) {
    return std::nullopt;
  }
  auto data = task.storage()->get<model::FileConflictResolutionData>(task.entity());
  if (!data || data->value() == nullptr) {
    return std::nullopt;
  }
  // Returned by value, so callers hold no pointer into the component while they search the
  // decisions.
  return *data->value();
}

// The message of the requirement's refusal, or an empty view when the entity passes.
std::string_view checkRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement) {
  using namespace model;
  using cloud::model::Partner;
  using cloud::model::PartnerUserAssociation;
  using fyrne::typeInfo;
  const fyrne::TypeId product = typeInfo<ProductVariant>().id;
  const fyrne::TypeId available = typeInfo<AvailableProductVariantVersion>().id;
  // There is no default label, which lets compilers that check enum switches report a missing
  // requirement. A value outside the list falls through to the last return and passes.
  switch (requirement) {
    // These three pass without looking at the entity, so they hold even when its storage is gone.
    case ActionRequirement::kNone:
    case ActionRequirement::kUnused:
    case ActionRequirement::kAnyEntity:
      return {};
    case ActionRequirement::kAppData:
      return entity.has<AppData>() ? std::string_view{} : "Application data not found";
    case ActionRequirement::kPartner:
      return entity.has<Partner>() ? std::string_view{} : "Partner not found";
    case ActionRequirement::kProductList:
      // Either component is enough: the data root and a partner can both act as a product list.
      return entity.has<Partner>() || entity.has<AppData>() ? std::string_view{} : "Product list not found";
    case ActionRequirement::kNotConnectedToPartner:
      return !entity.has<PartnerUserAssociation>() ? std::string_view{} : "Already connected to pa";
    case ActionRequirement::kProduct:
      return hasAll(entity, {product, available}) ? std::string_view{} : "Product not available";
    case ActionRequirement::kDownloadableProduct:
      // Download and update need the same two components and differ only in the installed tag, so
      // an entity cannot satisfy both at once.
      return hasAll(entity, {product, available}) && !entity.has<ProductInstalledTag>()
                 ? std::string_view{}
                 : "Product not available for download";
    case ActionRequirement::kUpdatableProduct:
      return hasAll(entity, {product, available, typeInfo<ProductInstalledTag>().id})
                 ? std::string_view{}
                 : "Product not available for update";
    case ActionRequirement::kLocalProduct:
      return entity.has<LocalProductVariant>() ? std::string_view{} : "Local product not found";
    case ActionRequirement::kProductTask:
      return hasAll(entity, {typeInfo<LocalProductVariant>().id, typeInfo<ProductTask>().id})
                 ? std::string_view{}
                 : "Product task not found";
    case ActionRequirement::kNoActiveTask:
      // Only the active phase is refused here; a pending task passes, and the next case is its
      // mirror image. An action that tolerates neither needs both checks.
      return taskPhase(entity) != ProductTaskPhase::kActive ? std::string_view{}
                                                            : "An active task prevents the operation";
    case ActionRequirement::kNoPendingTask:
      return taskPhase(entity) != ProductTaskPhase::kPending ? std::string_view{}
                                                             : "A pending task prevents the operation";
  }
  return {};
}

// Calls `visit` with each local product below the data root, other than `excluded`, in the
// storage's view order, until it returns true; that entity, or none.
template <typename Visit>
std::optional<fyrne::EntityId> findLocalProduct(fyrne::ActionContext& context, fyrne::EntityId excluded, Visit&& visit) {
  fyrne::Storage& storage = *context.storage();
  for (const fyrne::EntityHandle& handle : storage.view<model::LocalProductVariant>(getAppEntity(context))) {
    // Lets a caller search for others like its own entity without finding itself.
    if (handle.entity() == excluded) {
      continue;
    }
    auto local = storage.get<model::LocalProductVariant>(handle.entity());
    // An item whose component cannot be read is skipped; it does not end the search.
    if (local && local->value() != nullptr && visit(*local->value())) {
      return handle.entity();
    }
  }
  return std::nullopt;
}

}  // namespace

// Tests run from the general to the specific: application state, required status, then the entity.
// Passing kUnknown as requiredStatus means that no particular status is needed; DoLogout does so
// with kNone, which leaves only the first test.
fyrne::Result<fyrne::Nothing> checkActionPreconditions(fyrne::ActionContext& context, AppStatus requiredStatus,
                                                       ActionRequirement requirement) {
  const AppStatus status = getAppStatus(context);
  // Comes before the comparison below, so these two states are refused whatever status the caller
  // asks for.
  if (status == AppStatus::kUnknown || status == AppStatus::kUnstable) {
    return refusal(LogLevel::kFatal, "Invalid application state");
  }
  if (requiredStatus != AppStatus::kUnknown && status != requiredStatus) {
    return refusal(LogLevel::kError, "The action can not be performed at this time");
  }
  return checkEntityRequirement(context.entity(), requirement);
}

// An empty message is the sign of success, so a refusal text added to checkRequirement must not be
// empty.
fyrne::Result<fyrne::Nothing> checkEntityRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement) {
  const std::string_view message = checkRequirement(entity, requirement);
  if (!message.empty()) {
    return refusal(LogLevel::kError, message);
  }
  return fyrne::Nothing{};
}

AppStatus getAppStatus(fyrne::ActionContext& context) {
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = getAppEntity(context);
  // Asking for the status may add an AppState to the root, so this is not a purely reading call.
  const bool assured = storage.getOrAssign<model::AppState>(root).hasValue();
  FYRNE_ASSERT(assured);
  auto status = storage.getField<&model::AppState::status>(root);
  FYRNE_ASSERT(status, "status");
  return *status;
}

// AppState, AppData and the local products are all reached from this one entity, so code that
// needs them should get the root here.
fyrne::EntityId getAppEntity(fyrne::ActionContext& context) {
  return context.storage()->assure<fyrne::core::SingletonTag>().first;
}

// Judges an entry by its own last name, not by the folders above it: "/Kit/.DS_Store" is ignored,
// but "/Kit/.cache/a.wav" is not matched by this test alone.
bool isIgnoredArchiveEntry(const fyrne::vfs::File& file) {
  const std::string_view name = file.path().fileName();
  // front() on an empty name would be undefined, so emptiness is tested first.
  if (!name.empty() && name.front() == '.') {
    return true;
  }
  // macOS archives keep metadata in a folder of this name; a plain file called the same is not
  // ignored.
  return name == "__MACOSX" && file.isDirectory();
}

// Yields "/Name" when all files lie below one top folder, else "/". A caller can fold in several
// lists by passing the last result as rootSoFar; an invalid path means that nothing came before.
// For example, "/Kit/a.wav" and "/Kit/Loops/b.wav" give "/Kit", and a further list with
// "/Other/c.wav" then gives "/".
fyrne::Path getCommonRootPath(const fyrne::Array<cloud::model::QvPackageFile>& files, const fyrne::Path& rootSoFar) {
  using cloud::model::QvPackageFileType;
  const fyrne::Path root("/");
  // Once the common root is "/", no further file can narrow it, so the list need not be read.
  if (rootSoFar.valid() && rootSoFar.segmentCount() == 0) {
    return rootSoFar;
  }
  std::optional<std::string> folderName;
  if (rootSoFar.valid()) {
    const fyrne::Path& commonRoot = rootSoFar;
    // Results of this function have at most one segment, and none was handled above; a deeper path
    // did not come from here.
    FYRNE_ASSERT(commonRoot.segmentCount() == 1);
    folderName = std::string(commonRoot.segments().front());
  }
  for (const cloud::model::QvPackageFile& file : files) {
    fyrne::Path folder;
    // A directory counts as its own folder, a file as its parent. Another type leaves the folder
    // default-constructed for the check below.
    if (file.type == QvPackageFileType::kDirectory) {
      folder = file.path;
    } else if (file.type == QvPackageFileType::kFile) {
      folder = file.path.parent();
    }
    if (!folder.valid() || folder.segmentCount() == 0) {
      return root;  // a file at the top level, or no usable path
    }
    // Only the first segment is compared, so files that all lie in "/Kit/Loops" still give "/Kit".
    const std::string_view first = folder.segments().front();
    if (!folderName) {
      // Copied into a string because first is only a view, and the folder it was taken from ends
      // with this pass.
      folderName = std::string(first);
    } else if (first != *folderName) {
      return root;
    }
  }
  // An empty list keeps the folder from rootSoFar, or gives "/" when there was none.
  return folderName ? root.append(*folderName) : root;
}

// Treats the version list as ordered from newest to oldest: sizes, counts and the version id come
// from the first entry, and the last one only supplies the earliest release date. With a single
// version both dates are equal.
model::ProductVariant makeProductVariant(const cloud::model::QvProductVariantDetails& variant) {
  const auto& versions = variant.productVariantVersions;
  // An empty list gives a default version, so the code below needs no further checks and front()
  // is not called on nothing.
  const cloud::model::QvProductVariantVersion latest = versions.empty() ? cloud::model::QvProductVariantVersion{}
                                                                        : versions.front();
  const cloud::model::QvProductVariantVersion earliest = versions.empty() ? cloud::model::QvProductVariantVersion{}
                                                                          : versions.back();
  model::ProductVariant result;
  result.variantId = variant.id;
  result.productId = variant.productDetails.id;
  result.productName = variant.productDetails.name;
  // This flag is what the two local product searches further down test to recognise parts of a
  // bundle.
  result.isBundlePart = variant.productDetails.flat;
  result.variantName = variant.name;
  result.brandName = variant.productDetails.brandName;
  if (variant.thumbnails) {
    const auto medium = variant.thumbnails->find("medium");
    // Thumbnails without a "medium" entry give an empty address; other sizes are not tried.
    result.thumbnailUrl = medium != variant.thumbnails->end() ? medium->value : std::string();
  }
  result.latestVersion = latest.version;
  result.latestVersionId = latest.id;
  result.totalFileCount = latest.totalFiles;
  result.totalAssetCount = latest.totalAssets.value_or(0);
  result.totalExtractedSize = fyrne::ByteSize(latest.totalExtractedSize);
  result.latestReleaseDate = latest.releaseDateUnix;
  result.earliestReleaseDate = earliest.releaseDateUnix;
  return result;
}

// A missing version gives no record, so callers can pass on the outcome of a search unchecked.
std::optional<model::AvailableProductVariantVersion> makeAvailableProductVariantVersion(
    long long partnerId, const cloud::model::QvProductVariantDetails& variant,
    const std::optional<cloud::model::QvProductVariantVersion>& version) {
  if (!version) {
    return std::nullopt;
  }
  model::AvailableProductVariantVersion result;
  result.variantId = variant.id;
  result.partnerId = partnerId;
  model::ProductVariantVersion& out = result.version;
  out.versionId = version->id;
  out.variantId = variant.id;
  out.productId = variant.productDetails.id;
  out.versionStr = version->version;
  out.releaseDate = version->releaseDateUnix;
  out.totalDownloadSize = fyrne::ByteSize(version->totalSize);
  out.totalExtractedSize = fyrne::ByteSize(version->totalExtractedSize);
  // A count of zero or less is treated as not known: 250 is copied, while 0 leaves the field at
  // its default. makeProductVariant differs and stores the numbers as they are.
  if (version->totalFiles > 0) {
    out.totalFiles = version->totalFiles;
  }
  if (version->totalAssets && *version->totalAssets > 0) {
    out.totalAssets = version->totalAssets;
  }
  return result;
}

// The fallback applies only when the task has no decision record. Once there is one, a file
// without an entry gets kStop, where resolveExistingFilesPolicy would give the caller's default.
ExistingFilesPolicy getFileConflictPolicy(const fyrne::EntityHandle& task, const std::optional<std::string>& fileKey,
                                          ExistingFilesPolicy fallback) {
  const std::optional<model::FileConflictResolutionData> data = fileConflictResolutionData(task);
  if (!data) {
    return fallback;
  }
  // A missing key is looked up as an empty string, so it gets kStop unless an entry has that key.
  const auto found = data->perFilePolicy.find(fileKey.value_or(std::string()));
  return found != data->perFilePolicy.end() ? found->value : ExistingFilesPolicy::kStop;
}

ExistingFilesPolicy resolveExistingFilesPolicy(const fyrne::EntityHandle& task, const fyrne::Path& destination,
                                               ExistingFilesPolicy defaultPolicy) {
  const std::optional<model::FileConflictResolutionData> data = fileConflictResolutionData(task);
  if (!data) {
    return defaultPolicy;
  }
  // Entries match by the exact text of the path, so a decision must be stored under the same text
  // to be found.
  const auto found = data->perFilePolicy.find(destination.text());
  return found != data->perFilePolicy.end() ? found->value : defaultPolicy;
}

// Matches on product id and bundle flag alone, so an item whose installation is not complete
// counts too.
std::optional<fyrne::EntityId> findInstalledBundlePart(fyrne::ActionContext& context, fyrne::EntityId excluded,
                                                       long long productId) {
  return findLocalProduct(context, excluded, [productId](const model::LocalProductVariant& local) {
    return local.variant.productId == productId && local.variant.isBundlePart;
  });
}

// Finds a local product whose folder overlaps installPath: the same folder, one inside it or one
// around it. For "/Lib/Kit", items at "/Lib/Kit/Loops" and "/Lib" match, while "/Lib/Drums" does
// not.
std::optional<fyrne::EntityId> findLocalProductByInstallPath(fyrne::ActionContext& context, const fyrne::Path& installPath,
                                                             fyrne::EntityId excluded, long long productId) {
  return findLocalProduct(context, excluded, [&](const model::LocalProductVariant& local) {
    const fyrne::Path& candidate = local.installPath;
    const bool same = candidate == installPath;
    if (!same && !candidate.isChildOf(installPath) && !installPath.isChildOf(candidate)) {
      return false;
    }
    // A productId of 0 switches the bundle exception off, so every overlap then counts.
    const bool partOfSameBundle = productId != 0 && local.variant.productId == productId && local.variant.isBundlePart;
    // Parts of one bundle may share exactly the same folder; a part nested inside or around it is
    // still reported.
    return !(partOfSameBundle && same);
  });
}

// Maps a name to its file in the "protocol" folder below the settings; the name "kit" leads to
// "kit.protocol" there.
fyrne::Result<fyrne::vfs::File> getProtocolFilePath(fyrne::ActionContext& context, std::string_view name) {
  const fyrne::Path settings = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!settings.valid()) {
    return fyrne::Error("App settings path is invalid or not available");
  }
  const fyrne::Path protocolBasePath = settings.append("protocol");
  // The extension is replaced, not added, so names that differ only in their extension lead to the
  // same file.
  const fyrne::Path protocolFilePath = protocolBasePath.append(name).replaceExtension("protocol");
  // Names come from the saved user data: one that leads elsewhere ("..", an absolute path, an
  // empty name) is refused instead of ending the process.
  if (!protocolFilePath.valid() || !protocolFilePath.isAbsolute() || !protocolFilePath.isChildOf(protocolBasePath)) {
    return fyrne::Error("Invalid protocol file name");
  }
  std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  // Whether the file exists is not tested here; that is left to the caller.
  return fileSystem->getFile(protocolFilePath);
}

}  // namespace qeth::app::actions
