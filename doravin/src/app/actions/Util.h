#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/AppStatus.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ExistingFilesPolicy.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvProductVariantDetails.h"
#include "cloud/model/QvProductVariantVersion.h"
#include "fyrne/Array.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Path.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/File.h"

namespace qeth::app::actions {

// What the precondition gate checks on the action's entity before an action runs.
enum class ActionRequirement : std::uint32_t {
  kNone = 0,
  kAppData = 1,                // has AppData
  kPartner = 2,                // has Partner
  kProductList = 3,            // has Partner, or else AppData
  kNotConnectedToPartner = 4,  // has no PartnerUserAssociation
  kUnused = 5,                 // no check; no caller passes it
  kProduct = 6,                // has ProductVariant and AvailableProductVariantVersion
  kDownloadableProduct = 7,    // kProduct without ProductInstalledTag
  kUpdatableProduct = 8,       // kProduct with ProductInstalledTag
  kLocalProduct = 9,           // has LocalProductVariant
  kProductTask = 10,           // has LocalProductVariant and ProductTask
  kNoActiveTask = 11,          // the task's phase, if any, is not kActive
  kNoPendingTask = 12,         // the task's phase, if any, is not kPending
  kAnyEntity = 13,             // no check; for actions that may run on any entity
};

// The gate every application action passes first. Refuses with an InternalError record:
// severity kFatal and "Invalid application state" while the status is kUnknown or kUnstable
// (whatever is required); severity kError and "The action can not be performed at this time"
// when `requiredStatus` is not kUnknown (0, any status) and differs from the status; severity
// kError and the requirement's own message when the action's entity fails its check. A storage
// that is gone has no components and no task phase.
fyrne::Result<fyrne::Nothing> checkActionPreconditions(fyrne::ActionContext& context, AppStatus requiredStatus,
                                                       ActionRequirement requirement);

// The gate's check of the entity alone (its third step): the requirement's refusal, or success.
fyrne::Result<fyrne::Nothing> checkEntityRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement);

// The status held in the AppState of the data root entity; both are created when missing (a new
// AppState holds kStartup).
AppStatus getAppStatus(fyrne::ActionContext& context);

// The data root entity: the first root-level entity with a SingletonTag, created when missing.
fyrne::EntityId getAppEntity(fyrne::ActionContext& context);

// Whether an archive entry or folder listing entry is never extracted and does not make a folder
// count as used: a name beginning with "." (".DS_Store", "._a.wav"), or a directory named exactly
// "__MACOSX".
bool isIgnoredArchiveEntry(const fyrne::vfs::File& file);

// The one top-level folder that holds every file of the packages seen so far, as "/<name>", or
// "/" when there is none. `rootSoFar` is the result for the earlier packages (an invalid path
// for the first); once "/", it stays "/".
fyrne::Path getCommonRootPath(const fyrne::Array<cloud::model::QvPackageFile>& files, const fyrne::Path& rootSoFar);

// The catalog entry of a cloud product variant, summarising its newest version (the first of
// the list) and taking the earliest release from the last; without versions the version fields
// keep their defaults. `thumbnailUrl` is absent without a thumbnail map and empty when the map
// has no "medium" entry. A negative size becomes 0.
model::ProductVariant makeProductVariant(const cloud::model::QvProductVariantDetails& variant);

// The version `version` of the cloud variant as the version available from `partnerId`; none
// without a version. File and asset counts of 0 (or an absent asset count) stay absent; a
// negative size becomes 0.
std::optional<model::AvailableProductVariantVersion> makeAvailableProductVariantVersion(
    long long partnerId, const cloud::model::QvProductVariantDetails& variant,
    const std::optional<cloud::model::QvProductVariantVersion>& version);

// The decision for one file of a task: the entry for `fileKey` (the empty key when absent) in
// the task's FileConflictResolutionData, kStop when it has none, or `fallback` when the entity
// has no such component (or its storage is gone).
ExistingFilesPolicy getFileConflictPolicy(const fyrne::EntityHandle& task, const std::optional<std::string>& fileKey,
                                          ExistingFilesPolicy fallback);

// The decision of the extract step for an existing file at `destination`: the task's per-file
// decision stored under the path's text in its FileConflictResolutionData, or `defaultPolicy`
// when the entity has no such component or no entry for the path (or its storage is gone).
ExistingFilesPolicy resolveExistingFilesPolicy(const fyrne::EntityHandle& task, const fyrne::Path& destination,
                                               ExistingFilesPolicy defaultPolicy);

// The first local product below the data root, other than `excluded`, that is a bundle part of
// the product `productId`.
std::optional<fyrne::EntityId> findInstalledBundlePart(fyrne::ActionContext& context, fyrne::EntityId excluded,
                                                       long long productId);

// The first local product below the data root, other than `excluded`, installed at `installPath`,
// inside it, or around it. A bundle part of `productId` (when not 0) installed at exactly
// `installPath` is passed over: parts of one bundle may share a folder, but not nest.
std::optional<fyrne::EntityId> findLocalProductByInstallPath(fyrne::ActionContext& context, const fyrne::Path& installPath,
                                                             fyrne::EntityId excluded, long long productId);

// The file of the extraction protocol `name` (its extension replaced by "protocol") in the
// folder "protocol" of the settings folder; it need not exist. Fails with "App settings path is
// invalid or not available" without a settings folder, and with "Invalid protocol file name"
// when the name would lead out of the protocol folder.
fyrne::Result<fyrne::vfs::File> getProtocolFilePath(fyrne::ActionContext& context, std::string_view name);

}  // namespace qeth::app::actions
