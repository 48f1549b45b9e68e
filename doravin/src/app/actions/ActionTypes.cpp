#include "app/actions/ActionTypes.h"

#include "app/actions/CancelProductTask.h"
#include "app/actions/CancelUnfinishedProductTasks.h"
#include "app/actions/ClearCompletedProductTasks.h"
#include "app/actions/ConnectToPartner.h"
#include "app/actions/CreateProductTask.h"
#include "app/actions/CreateProductTasksForSelection.h"
#include "app/actions/DestroyProductTask.h"
#include "app/actions/DoConnectToPartner.h"
#include "app/actions/DoFilterProductAssets.h"
#include "app/actions/DoFilterProductVariants.h"
#include "app/actions/DoLoginAndSync.h"
#include "app/actions/DoLoginWithPartner.h"
#include "app/actions/DoLogout.h"
#include "app/actions/DoRestoreAppData.h"
#include "app/actions/DoSavePartnerData.h"
#include "app/actions/DoSaveUserData.h"
#include "app/actions/DoSortProductAssets.h"
#include "app/actions/DoSortProductVariants.h"
#include "app/actions/DoSwitchToOfflineMode.h"
#include "app/actions/DoSyncPartnerCatalog.h"
#include "app/actions/DoSyncProductAssets.h"
#include "app/actions/DoSyncUserCatalog.h"
#include "app/actions/FilterProductAssets.h"
#include "app/actions/FilterProductVariants.h"
#include "app/actions/FindBrowsableVersionId.h"
#include "app/actions/FlushTelemetry.h"
#include "app/actions/ForgetLocalProductVariant.h"
#include "app/actions/GetAllAvailableVersions.h"
#include "app/actions/GetAssetPreviewUrl.h"
#include "app/actions/GetCombinedInstallPath.h"
#include "app/actions/GetContentPath.h"
#include "app/actions/GetLogPath.h"
#include "app/actions/GetPrivacyPolicyUrl.h"
#include "app/actions/GetSystemDefaultContentPath.h"
#include "app/actions/GetSystemDefaultTempPath.h"
#include "app/actions/GetTempPath.h"
#include "app/actions/LoadAppData.h"
#include "app/actions/LoadExtractionProtocol.h"
#include "app/actions/LocateLocalProductVariant.h"
#include "app/actions/LoginAndSync.h"
#include "app/actions/LoginWithPartner.h"
#include "app/actions/Logout.h"
#include "app/actions/PauseAllProductTasks.h"
#include "app/actions/PauseProductTask.h"
#include "app/actions/PerformProductTaskCleanupStep.h"
#include "app/actions/PerformProductTaskDownloadStep.h"
#include "app/actions/PerformProductTaskExtractStep.h"
#include "app/actions/RestoreAppData.h"
#include "app/actions/ResumeAllProductTasks.h"
#include "app/actions/SaveExtractionProtocol.h"
#include "app/actions/SavePartnerData.h"
#include "app/actions/SaveUserData.h"
#include "app/actions/SetConflictResolutionPolicyForFile.h"
#include "app/actions/SortProductAssets.h"
#include "app/actions/SortProductVariants.h"
#include "app/actions/StartProductTask.h"
#include "app/actions/Startup.h"
#include "app/actions/SwitchToOfflineMode.h"
#include "app/actions/SwitchToOnlineMode.h"
#include "app/actions/SyncCatalog.h"
#include "app/actions/SyncProductAssets.h"
#include "app/actions/UpdateLocalProductTags.h"
#include "app/actions/VerifyOrRestoreExtractionProtocols.h"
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
  db.registerAction<SyncProductAssets>("SyncProductAssets", kWorker, &SyncProductAssets::bindFields);
  db.registerAction<GetAllAvailableVersions>("GetAllAvailableVersions", kWorker);
  db.registerAction<FindBrowsableVersionId>("FindBrowsableVersionId", kWorker);
  db.registerAction<GetAssetPreviewUrl>("GetAssetPreviewUrl", kWorker);
  db.registerAction<GetContentPath>("GetContentPath", kWorker, &GetContentPath::bindFields);
  db.registerAction<GetSystemDefaultContentPath>("GetSystemDefaultContentPath", kWorker);
  db.registerAction<GetTempPathW>("GetTempPath", kWorker, &GetTempPathW::bindFields);
  db.registerAction<GetSystemDefaultTempPath>("GetSystemDefaultTempPath", kWorker);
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
