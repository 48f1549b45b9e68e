/*
 * Feeds the application's types into a type database in one straight sequence and fills in the two
 * strings that identify the application. Each registration takes one of two paths: a type or group
 * with its own register function gets the database handed on to it, while the tags and the one
 * event are registered here directly under a string literal. There are no branches and no results,
 * so the order of the statements is the order of registration. Both functions write into the
 * object the caller passes and keep no state of their own.
 */
#include "app/AppTypes.h"

#include <string>

#include "common/BuildInfo.h"

#include "app/actions/ActionTypes.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "app/gui/AppGuiTypes.h"
#include "app/legacy/LegacyProductsCacheFile.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/AssetIncludedByFiltersTag.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/AudioSettings.h"
#include "app/model/AudioState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/ExistingFilesPolicy.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/ListSortOrder.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductFolderMissingTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/ProductVariantVersion.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/RestoreAppDataResult.h"
#include "app/model/SettingsViewState.h"
#include "app/model/TaskListViewState.h"
#include "app/model/TreeViewNodeCollapsedTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "app/model/UserDataFromBackupTag.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/Attributes.h"
#include "fyrne/TypeDb.h"

namespace qeth::app {

// Moving a line here changes the order in which the database meets the types, so a new type needs
// a deliberate place and not just an alphabetical one. The first four calls carry no model::
// prefix although their headers also lie under app/model; the others name the namespace that holds
// their function. Nothing is returned, so a caller learns of no failure from this function.
void registerAppTypes(fyrne::TypeDb& db) {
  registerAppStatus(db);
  registerListSortOrder(db);
  registerExistingFilesPolicy(db);
  registerProductFolderStructure(db);
  model::registerAppData(db);
  model::registerDownloadSettings(db);
  model::registerPrivacySettings(db);
  model::registerAudioSettings(db);
  model::registerAppState(db);
  model::registerAudioState(db);
  model::registerCatalogSyncState(db);
  model::registerAssetSyncState(db);
  model::registerExtractionProtocol(db);
  model::registerProductVariant(db);
  model::registerProductVariantVersion(db);
  model::registerLocalProductVariant(db);
  model::registerAvailableProductVariantVersion(db);
  model::registerBrowsableProductVariantVersions(db);
  model::registerProductPartnerUrl(db);
  model::registerProductAudioAsset(db);
  // A tag is registered under the literal, which the compiler does not tie to the C++ type. If the
  // struct ProductUpdateAvailableTag were renamed, only the template argument should change: the
  // string has to stay, because stored data and scripts look the type up by it.
  db.registerModel<model::ProductUpdateAvailableTag>("ProductUpdateAvailableTag");
  db.registerModel<model::ProductInstalledTag>("ProductInstalledTag");
  db.registerModel<model::ProductSelectedTag>("ProductSelectedTag");
  db.registerModel<model::ProductImportedTag>("ProductImportedTag");
  db.registerModel<model::ProductIncludedByFiltersTag>("ProductIncludedByFiltersTag");
  db.registerModel<model::ProductFolderMissingTag>("ProductFolderMissingTag");
  // Has its own register function and sits between two runs of tags. Gathering the tags into one
  // block would shift its place in the fixed order.
  model::registerProductGroupAssociation(db);
  db.registerModel<model::AssetIncludedByFiltersTag>("AssetIncludedByFiltersTag");
  db.registerModel<model::TreeViewNodeSelectedTag>("TreeViewNodeSelectedTag");
  db.registerModel<model::TreeViewNodeCollapsedTag>("TreeViewNodeCollapsedTag");
  db.registerModel<model::RequireSyncTag>("RequireSyncTag");
  db.registerModel<model::RequireDataImportTag>("RequireDataImportTag");
  db.registerModel<model::UserDataFromBackupTag>("UserDataFromBackupTag");
  model::registerMainViewState(db);
  model::registerSettingsViewState(db);
  model::registerProductBrowserViewState(db);
  model::registerProductListViewState(db);
  model::registerProductListFilterState(db);
  model::registerAssetListViewState(db);
  model::registerAssetListFilterState(db);
  model::registerTaskListViewState(db);
  model::registerProductInstallData(db);
  model::registerProductTask(db);
  model::registerProductTaskError(db);
  model::registerFileConflictResolutionData(db);
  model::registerProductTaskCreationProgress(db);
  model::registerProductTaskPreparationResult(db);
  // These three follow the task types registered just above. As with the earlier tags, a misspelt
  // literal still compiles and shows only where the name is looked up.
  db.registerModel<model::ProductTaskCompletedTag>("ProductTaskCompletedTag");
  db.registerModel<model::ProductTaskSuspendedTag>("ProductTaskSuspendedTag");
  db.registerModel<model::ProductTaskCleanupTag>("ProductTaskCleanupTag");
  model::registerRestoreAppDataResult(db);
  legacy::registerLegacyProductsCacheTypes(db);
  // Hidden: the redirect's data travels with the command line, scripts never raise it.
  db.registerEvent<events::LoginRedirectReceivedEvent>("LoginRedirectReceived", fyrne::TypeOptions::kTransient);
  // One call stands for the whole group of actions, so their order among themselves is decided in
  // that function and not in this list.
  actions::registerActionTypes(db);
  gui::registerAppGuiTypes(db);
}

// Must run before anything asks for the per-user settings folder, since the folder's name is made
// from these two values. Only these two keys of the group are written.
void setAppMetadata(fyrne::Attributes& group) {
  // The maker is a literal here, while the application name comes from the build information.
  // Changing either one names a different folder, and settings saved under the old name are then
  // not found there.
  group.setString(fyrne::kAppCreatorString, "Brenthaval");
  // The temporary string supplies a terminated copy of the project name. It lives until the end of
  // this statement, so the pointer is good for the duration of the call only.
  group.setString(fyrne::kAppNameString, std::string(common::build::kProjectName).c_str());
}

}  // namespace qeth::app
