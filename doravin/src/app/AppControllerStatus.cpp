/*
 * Moves the application between its statuses: start-up, data import, connecting, online, offline
 * and signed out. A method here clears the application queue and starts a long action, and the
 * matching on...Finished method takes the outcome, sets the next status and runs what follows. A
 * first start passes through kStartup, kStartupDataImport and kStartupConnect before it reaches
 * kOnline. Except after a logout, a cancelled action changes nothing when it ends, so the status
 * stays with whatever cancelled it.
 */
#include "app/AppControllerPimpl.h"

#include <string_view>
#include <vector>

#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/RestoreAppData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/signin/DoLoginAndSync.h"
#include "app/actions/signin/DoLogout.h"
#include "app/actions/signin/DoSwitchToOfflineMode.h"
#include "app/actions/signin/LoginAndSync.h"
#include "app/actions/signin/SwitchToOnlineMode.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/actions/Util.h"
#include "fyrne/Assert.h"

namespace qeth::app {

// These three statuses block start-up, both mode switches and endRefusedSignIn. loadSavedData sets
// kUpdateRequired for data of another version, and a failed switch to offline mode sets kUnstable.
// logout() does not ask here.
bool AppController::Pimpl::refusesModeSwitch(AppStatus status) {
  return status == AppStatus::kUpdateRequired || status == AppStatus::kUnstable || status == AppStatus::kShutdown;
}

void AppController::Pimpl::startup() {
  if (refusesModeSwitch(status())) {
    logger->warn("AppAction: Startup not possible right now");
    return;
  }
  logger->info("AppAction: Startup");
  setStatus(AppStatus::kStartup);
  runner().cancelQueue(kAppQueue, true);
  runner().cancelQueue(kAssetQueue, true);
  const EntityId root = dataRoot();
  // loadSavedData sets the tag when it starts afresh. The import has to come first, as
  // modeSwitchRefused turns down both mode switches while the tag is there.
  if (has<model::RequireDataImportTag>(root)) {
    runOn(Any(actions::RestoreAppData{}), root);
  } else {
    runOn(Any(actions::SwitchToOnlineMode{}), root);
  }
}

void AppController::Pimpl::logout() {
  logger->info("AppAction: Logout");
  // The queue is cleared before DoLogout goes into it; the other way round the logout would cancel
  // itself. The same order holds for the other actions started on this queue.
  runner().cancelQueue(kAppQueue, false);
  runner().cancelQueue(kAssetQueue, false);
  const EntityId root = dataRoot();
  runOn(Any(actions::CancelUnfinishedProductTasks{false}), root);
  (void)start(kAppQueue, Any(actions::DoLogout{}), root);
}

void AppController::Pimpl::restoreAppData() {
  logger->debug("AppAction: RestoreAppData");
  runner().cancelQueue(kAppQueue, false);
  setStatus(AppStatus::kStartupDataImport);
  (void)start(kAppQueue, Any(actions::DoRestoreAppData{}), dataRoot());
}

// Tells whether a mode switch must not happen now and logs the answer either way. A pending data
// import refuses it in any status, which is why onRestoreAppDataFinished removes the tag before it
// goes on.
bool AppController::Pimpl::modeSwitchRefused(std::string_view action) const {
  if (refusesModeSwitch(status()) || has<model::RequireDataImportTag>(dataRoot())) {
    logger->warn("AppAction: {} not possible right now", action);
    return true;
  }
  logger->debug("AppAction: {}", action);
  return false;
}

void AppController::Pimpl::switchToOfflineMode() {
  if (modeSwitchRefused("SwitchToOfflineMode")) {
    return;
  }
  runner().cancelQueue(kAppQueue, false);
  const EntityId root = dataRoot();
  runOn(Any(actions::PauseAllProductTasks{}), root);
  (void)start(kAppQueue, Any(actions::DoSwitchToOfflineMode{}), root);
}

void AppController::Pimpl::switchToOnlineMode() {
  if (modeSwitchRefused("SwitchToOnlineMode")) {
    return;
  }
  setStatus(AppStatus::kStartupConnect);
  runOn(Any(actions::LoginAndSync{}), dataRoot());
}

void AppController::Pimpl::loginAndSync() {
  logger->debug("AppAction: LoginAndSync");
  runner().cancelQueue(kAppQueue, false);
  (void)start(kAppQueue, Any(actions::DoLoginAndSync{}), dataRoot());
}

void AppController::Pimpl::onRestoreAppDataFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
  if (cancelled) {
    logger->trace("Restore app data was canceled");
    return;
  }
  if (!outcome) {
    logger->error("Restore app data failed: {}", outcome.error());
  } else {
    logger->info("Restore app data finished");
    const auto* result = outcome->tryGet<model::RestoreAppDataResult>();
    if (result != nullptr && telemetry != nullptr) {
      recordRestore(*result);
    }
  }
  // The tag goes after a failed import too, or the switch to online mode below would be refused
  // and the start-up would stop here. A cancelled import returned earlier and keeps the tag, so
  // the import stays due.
  removeTag<model::RequireDataImportTag>(entity);
  runOn(Any(actions::SwitchToOnlineMode{}), entity);
}

void AppController::Pimpl::onLoginAndSyncFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
                                                  bool cancelled) {
  if (cancelled) {
    logger->trace("Login and sync was canceled");
    return;
  }
  if (!outcome) {
    handleActionError("loginAndSync", outcome.error());
    return;
  }
  const EntityId dataRootEnt = dataRoot();
  FYRNE_ASSERT(entity == dataRootEnt, "actx->entity() == dataRootEnt");
  const auto* typedAction = action.tryGet<actions::DoLoginAndSync>();
  FYRNE_ASSERT(typedAction != nullptr, "typedAction != nullptr");
  // Only signInWithCode fills in a code, so this tells a sign-in through the browser from the
  // plain run that loginAndSync() starts.
  const bool forceUpdate = typedAction->authCode.has_value();
  logger->info("Login and sync finished successfully");
  // A sign-in that worked outdates the error that signInNotCompleted or endRefusedSignIn may have
  // left on the root.
  removeTag<common::model::AuthError>(dataRootEnt);
  // The status is set before the save below is asked for, because the whole user data is saved
  // only where the status allows it.
  setStatus(AppStatus::kOnline);
  runOn(Any(actions::SaveUserData{}), EntityId{0});
  if (forceUpdate) {
    addTag<model::RequireSyncTag>(dataRootEnt);
  }
  const std::vector<EntityId> partners = partnersOf(dataRootEnt);
  for (const EntityId partner : partners) {
    // The phase is set before the sync is queued, so a sync that sets a later phase is not put
    // back to pending.
    model::setCatalogSyncPhase(&storage(), partner, CatalogSyncPhase::kPending);
    actions::DoSyncPartnerCatalog sync;
    sync.forceUpdate = forceUpdate;
    (void)replace(kAppQueue, Any(sync), partner);
  }
  // The user catalog merges the partners' once they arrive: until then it is loading, not
  // empty (the first sign-in's list shows that it loads).
  if (!partners.empty()) {
    model::setCatalogSyncPhase(&storage(), dataRootEnt, CatalogSyncPhase::kPending);
  }
  if (telemetry != nullptr) {
    telemetry->addCounter("loginAndSync_total", 1.0);
    // A sign-in sends what waits at once, unless failed uploads made the next one wait longer.
    if (telemetryWait == kTelemetryUploadInterval) {
      startTelemetryUpload();
    }
  }
}

// Ends the session when the server refused it; records that isRefusedSignIn does not recognise are
// ignored. The record is stored before the status changes, so whatever reacts to kAuthError finds
// the reason in place.
void AppController::Pimpl::endRefusedSignIn(std::string_view instigator, const common::model::AuthError& record) {
  const AppStatus current = status();
  if (!cloud::actions::isRefusedSignIn(record) || refusesModeSwitch(current)) {
    return;
  }
  logger->warn("The sign-in ended: {} was refused with HTTP {}: {}", instigator, static_cast<int>(record.statusCode),
               record.details);
  const EntityId root = dataRoot();
  (void)storage().assignOrUpdate(root, record);
  // In kAuthError already, only the record is renewed. Clearing the queues again would also cancel
  // a new sign-in that signInWithCode has put into the application queue.
  if (current != AppStatus::kAuthError) {
    runner().cancelQueue(kAppQueue, false);
    runner().cancelQueue(kAssetQueue, false);
    setStatus(AppStatus::kAuthError);
  }
}

// Neither the outcome nor a cancellation is looked at: however the logout action ended, the
// application ends up signed out, with its product browser reset and the user data saved.
void AppController::Pimpl::onLogoutFinished(const Any&, EntityId, const fyrne::Result<Any>&, bool) {
  const EntityId root = dataRoot();
  // Signed out by choice: no refusal is left to tell.
  removeTag<common::model::AuthError>(root);
  setStatus(AppStatus::kAuthError);
  resetProductBrowser(root);
  runOn(Any(actions::SaveUserData{}), EntityId{0});
}

void AppController::Pimpl::resetProductBrowser(EntityId entity) const {
  (void)storage().setField(entity, typeInfo<model::ProductBrowserViewState>().getField("selectedPartnerId"),
                           Any(0LL));
  (void)storage().setField(entity, typeInfo<model::ProductListViewState>().getField("availability"),
                           Any(AvailabilityFilter::kAll));
}

void AppController::Pimpl::onSwitchToOfflineModeFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome,
                                                         bool cancelled) {
  if (cancelled) {
    logger->trace("Switch to offline mode was canceled");
    return;
  }
  if (!outcome) {
    logger->warn("Switch to offline mode failed with error: {}", outcome.error());
    // From kUnstable neither startup() nor a mode switch gets through, see refusesModeSwitch.
    setStatus(AppStatus::kUnstable);
    return;
  }
  resetProductBrowser(entity);
  logger->info("Switch to offline mode finished successfully");
  setStatus(AppStatus::kOffline);
  // switchToOfflineMode cancelled the partner syncs waiting in the application queue, so nothing
  // else would end a pending phase and the catalog would go on showing that it loads.
  model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kComplete);
  removeTag<model::RequireSyncTag>(entity);
  // Comes after resetProductBrowser, so the list is built with the availability filter set back to
  // kAll.
  sortAndFilter(dataRoot());
  runOn(Any(actions::SaveUserData{}), EntityId{0});
}

}  // namespace qeth::app
