#include "app/actions/ActionTypes.h"

#include "app/actions/Startup.h"
#include "app/actions/catalog/DoFilterProductAssets.h"
#include "app/actions/catalog/DoFilterProductVariants.h"
#include "app/actions/catalog/DoSortProductAssets.h"
#include "app/actions/catalog/DoSortProductVariants.h"
#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/catalog/FilterProductAssets.h"
#include "app/actions/catalog/FilterProductVariants.h"
#include "app/actions/catalog/FindBrowsableVersionId.h"
#include "app/actions/catalog/GetAllAvailableVersions.h"
#include "app/actions/catalog/GetAssetPreviewUrl.h"
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/DoSaveUserTokens.h"
#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetContentPathProblem.h"
#include "app/actions/data/GetLogPath.h"
#include "app/actions/data/GetPrivacyPolicyUrl.h"
#include "app/actions/data/GetSystemDefaultContentPath.h"
#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/data/GetTempPathProblem.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/RestoreAppData.h"
#include "app/actions/data/SavePartnerData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/localproducts/CheckLocalProductFolders.h"
#include "app/actions/localproducts/GetCombinedInstallPath.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/LocateLocalProductVariant.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/actions/signin/ConnectToPartner.h"
#include "app/actions/signin/DoConnectToPartner.h"
#include "app/actions/signin/DoLoginAndSync.h"
#include "app/actions/signin/DoLoginWithPartner.h"
#include "app/actions/signin/DoLogout.h"
#include "app/actions/signin/DoSwitchToOfflineMode.h"
#include "app/actions/signin/LoginAndSync.h"
#include "app/actions/signin/LoginWithPartner.h"
#include "app/actions/signin/Logout.h"
#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/actions/signin/SwitchToOnlineMode.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/ClearCompletedProductTasks.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/CreateProductTasksForSelection.h"
#include "app/actions/tasks/DestroyProductTask.h"
#include "app/actions/tasks/ForgetLocalProductVariant.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/actions/tasks/ResumeAllProductTasks.h"
#include "app/actions/tasks/SetConflictResolutionPolicyForFile.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

void registerActionTypes(fyrne::TypeDb& db) {
  // Hidden: left out of the scripts' tables and of saved data.
  constexpr fyrne::TypeOptions kHidden = fyrne::TypeOptions::kTransient;
  constexpr fyrne::TypeOptions kWorker = fyrne::TypeOptions::kWorkerSafe;
  db.registerAction<Startup>("Startup");
  db.registerAction<RestoreAppData>("RestoreAppData");
  db.registerAction<SwitchToOnlineMode>("SwitchToOnlineMode");
  db.registerAction<SwitchToOfflineMode>("SwitchToOfflineMode");
  db.registerAction<LoginAndSync>("LoginAndSync");
  db.registerAction<Logout>("Logout");
  db.registerAction<LoginWithPartner>("LoginWithPartner");
  db.registerAction<ConnectToPartner>("ConnectToPartner");
  db.registerAction<SyncCatalog>("SyncCatalog");
  db.registerAction<SortProductVariants>("SortProductVariants");
  db.registerAction<FilterProductVariants>("FilterProductVariants");
  db.registerAction<SortProductAssets>("SortProductAssets");
  db.registerAction<FilterProductAssets>("FilterProductAssets");
  db.registerAction<SaveUserData>("SaveUserData");
  db.registerAction<SavePartnerData>("SavePartnerData");
  db.registerAction<StartProductTask>("StartProductTask");
  db.registerAction<PauseProductTask>("PauseProductTask");
  db.registerAction<CancelProductTask>("CancelProductTask");
  db.registerAction<CancelUnfinishedProductTasks>("CancelUnfinishedProductTasks",
                                                  &CancelUnfinishedProductTasks::bindFields);
  db.registerAction<ClearCompletedProductTasks>("ClearCompletedProductTasks");
  db.registerAction<PauseAllProductTasks>("PauseAllProductTasks");
  db.registerAction<ResumeAllProductTasks>("ResumeAllProductTasks");
  db.registerAction<ForgetLocalProductVariant>("ForgetLocalProductVariant");
  db.registerAction<SetConflictResolutionPolicyForFile>("SetConflictResolutionPolicyForFile",
                                                        &SetConflictResolutionPolicyForFile::bindFields);
  db.registerAction<CreateProductTask>("CreateProductTask", kWorker, &CreateProductTask::bindFields);
  db.registerAction<CreateProductTasksForSelection>("CreateProductTasksForSelection", kWorker,
                                                    &CreateProductTasksForSelection::bindFields);
  db.registerAction<LocateLocalProductVariant>("LocateLocalProductVariant", kWorker,
                                               &LocateLocalProductVariant::bindFields);
  db.registerAction<CheckLocalProductFolders>("CheckLocalProductFolders", kWorker);
  db.registerAction<SyncProductAssets>("SyncProductAssets", kWorker, &SyncProductAssets::bindFields);
  db.registerAction<GetAllAvailableVersions>("GetAllAvailableVersions", kWorker);
  db.registerAction<FindBrowsableVersionId>("FindBrowsableVersionId", kWorker);
  db.registerAction<GetAssetPreviewUrl>("GetAssetPreviewUrl", kWorker);
  db.registerAction<GetContentPath>("GetContentPath", kWorker, &GetContentPath::bindFields);
  db.registerAction<GetSystemDefaultContentPath>("GetSystemDefaultContentPath", kWorker);
  db.registerAction<GetTempPathW>("GetTempPath", kWorker, &GetTempPathW::bindFields);
  db.registerAction<GetSystemDefaultTempPath>("GetSystemDefaultTempPath", kWorker);
  db.registerAction<GetTempPathProblem>("GetTempPathProblem", kWorker);
  db.registerAction<GetContentPathProblem>("GetContentPathProblem", kWorker);
  db.registerAction<GetCombinedInstallPath>("GetCombinedInstallPath", kWorker, &GetCombinedInstallPath::bindFields);
  db.registerAction<GetLogPath>("GetLogPath", kWorker);
  db.registerAction<GetPrivacyPolicyUrl>("GetPrivacyPolicyUrl", kWorker);
  db.registerAction<DoRestoreAppData>("DoRestoreAppData", kHidden | kWorker);
  db.registerAction<DoSwitchToOfflineMode>("DoSwitchToOfflineMode", kHidden | kWorker);
  db.registerAction<DoLoginAndSync>("DoLoginAndSync", kHidden | kWorker, &DoLoginAndSync::bindFields);
  db.registerAction<DoLogout>("DoLogout", kHidden | kWorker);
  db.registerAction<DoLoginWithPartner>("DoLoginWithPartner", kHidden | kWorker);
  db.registerAction<DoConnectToPartner>("DoConnectToPartner", kHidden | kWorker);
  db.registerAction<DoSyncUserCatalog>("DoSyncUserCatalog", kHidden | kWorker);
  db.registerAction<DoSyncPartnerCatalog>("DoSyncPartnerCatalog", kHidden | kWorker, &DoSyncPartnerCatalog::bindFields);
  db.registerAction<DoSyncProductAssets>("DoSyncProductAssets", kWorker, &DoSyncProductAssets::bindFields);
  db.registerAction<DoSortProductVariants>("DoSortProductVariants", kHidden | kWorker);
  db.registerAction<DoFilterProductVariants>("DoFilterProductVariants", kHidden | kWorker);
  db.registerAction<DoSortProductAssets>("DoSortProductAssets", kHidden | kWorker);
  db.registerAction<DoFilterProductAssets>("DoFilterProductAssets", kHidden | kWorker);
  db.registerAction<DoSaveUserData>("DoSaveUserData", kHidden | kWorker);
  db.registerAction<DoSaveUserTokens>("DoSaveUserTokens", kHidden | kWorker);
  db.registerAction<DoSavePartnerData>("DoSavePartnerData", kHidden | kWorker);
  db.registerAction<DestroyProductTask>("DestroyProductTask", kHidden | kWorker);
  db.registerAction<VerifyOrRestoreExtractionProtocols>("VerifyOrRestoreExtractionProtocols", kHidden | kWorker,
                                                        &VerifyOrRestoreExtractionProtocols::bindFields);
  db.registerAction<PerformProductTaskDownloadStep>("PerformProductTaskDownloadStep", kHidden | kWorker,
                                                    &PerformProductTaskDownloadStep::bindFields);
  db.registerAction<PerformProductTaskExtractStep>("PerformProductTaskExtractStep", kHidden | kWorker,
                                                   &PerformProductTaskExtractStep::bindFields);
  db.registerAction<PerformProductTaskCleanupStep>("PerformProductTaskCleanupStep", kHidden | kWorker,
                                                   &PerformProductTaskCleanupStep::bindFields);
  db.registerAction<UpdateLocalProductTags>("UpdateLocalProductTags", kHidden | kWorker);
  db.registerAction<LoadAppData>("LoadAppData", kHidden | kWorker);
  db.registerAction<SaveExtractionProtocol>("SaveExtractionProtocol", kHidden | kWorker);
  db.registerAction<LoadExtractionProtocol>("LoadExtractionProtocol", kHidden | kWorker);
  db.registerAction<FlushTelemetry>("FlushTelemetry", kHidden | kWorker);
}

}  // namespace qeth::app::actions
