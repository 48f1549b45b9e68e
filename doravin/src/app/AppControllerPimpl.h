#pragma once

#include <spdlog/logger.h>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "app/AppController.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/model/AppState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/RestoreAppDataResult.h"
#include "cloud/CloudModule.h"
#include "cloud/model/Partner.h"
#include "common/model/AuthError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/EventListener.h"
#include "fyrne/Storage.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/platform/Mutex.h"

// The insides of the application controller, which the files of its jobs share:
//   AppController.cpp           construction, start, tick and shutdown, which call on the jobs
//   AppControllerQueues.cpp     the queues "app" and "asset": the hooks of the facade actions, the
//                               Do actions queued and the report of their ends
//   AppControllerStatus.cpp     the application status: start-up, sign-in and sign-out, the data
//                               import, offline and online mode
//   AppControllerSavedData.cpp  the saved data: loaded at start, saved every interval and at
//                               shutdown; the tokens written at once after every change
//   AppControllerErrors.cpp     the failures of actions turned into states
//   AppControllerTelemetry.cpp  the privacy settings applied to telemetry, the records it gets, the
//                               uploads on their own queue and their waits
//   AppControllerRedirects.cpp  the sign-in redirects
//   AppControllerCatalog.cpp    the catalog and asset syncs, the product and asset lists kept sorted
//                               and filtered
namespace qeth::app {

using fyrne::Any;
using fyrne::EntityId;
using fyrne::ObserverScope;
using fyrne::typeInfo;

// The controller's queues, one action at a time each: "app" for the sign-in, the catalog syncs
// and the saves, "asset" for the asset syncs, and "lists" for sorting and filtering the product
// and asset lists, which are local work and so never wait behind a request to the cloud. The
// telemetry uploads have a queue of their own (actions::kTelemetryUploadQueue), and so do the
// token saves ("tokens"), which must never wait behind the sign-in that renewed the tokens.
inline constexpr std::string_view kAppQueue = "app";
inline constexpr std::string_view kAssetQueue = "asset";
inline constexpr std::string_view kListQueue = "lists";
inline constexpr std::string_view kTokenQueue = "tokens";

// What the callbacks left with the action runner hold. The runner keeps its hooks, finalizers and
// error handlers for as long as it lives, so each of them goes through this and does nothing once
// the controller has cleared it.
struct AppController::Lifeline {
  // The controller's insides; main thread only (every callback but the HTTP finalizers runs there).
  Pimpl* owner = nullptr;
  // The HTTP finalizers run on the thread of the request: they reach the telemetry service under
  // this lock, which the controller's destructor takes to clear it.
  fyrne::Mutex telemetryLock{fyrne::LockRank::kTelemetryLifeline, "AppController::Lifeline::telemetryLock"};
  TelemetryService* telemetry = nullptr;
};

struct AppController::Pimpl {
  fyrne::SystemContext ctx;
  std::shared_ptr<spdlog::logger> logger;
  TelemetryService* telemetry = nullptr;
  Clock clock;
  std::chrono::steady_clock::time_point lastUserDataSave;
  // The user data save that SaveUserData queued last; its end stamps the live AppData.
  std::optional<fyrne::AsyncHandle<Any>> userSave;
  // The token save queued last; a failed one asks for a whole save.
  std::optional<fyrne::AsyncHandle<Any>> tokenSave;
  // The telemetry upload queued last, whether it has not ended yet, when the next one is due and
  // the wait that set that time (see kTelemetryUploadInterval).
  std::optional<fyrne::AsyncHandle<Any>> telemetryUpload;
  bool telemetryUploading = false;
  std::chrono::steady_clock::time_point nextTelemetryUpload;
  std::chrono::seconds telemetryWait = kTelemetryUploadInterval;

  fyrne::UpdateObserver privacyObserver;
  fyrne::UpdateObserver productSortObserver;
  fyrne::UpdateObserver productFilterObserver;
  fyrne::UpdateObserver treeSelectionObserver;
  fyrne::UpdateObserver productStateObserver;
  fyrne::UpdateObserver assetSortObserver;
  fyrne::UpdateObserver assetFilterObserver;
  // The tokens on the data root: the sign-in server takes each refresh token once, so they are
  // written into the user data file as soon as a refresh stored new ones.
  fyrne::UpdateObserver authObserver;

  std::optional<fyrne::EventHandler<fyrne::gui::events::AppStartEvent>> appStartHandler;
  std::optional<fyrne::EventHandler<fyrne::gui::events::DropFileEvent>> dropFileHandler;
  // Where sign-in redirects are checked; set by start, its handler cleared when the controller goes.
  cloud::CloudModule* cloud = nullptr;
  // Set by the redirect handler when the redirect that handleLoginRedirect passed on started a
  // sign-in.
  bool redirectUsed = false;
  // Set while the user catalog's merge waits for partner syncs that had not ended when it ran.
  bool userCatalogWaits = false;

  std::shared_ptr<Lifeline> lifeline = std::make_shared<Lifeline>();
  // The start hooks and end callbacks of the Do actions on the runner's per-type signals, which
  // report on the main thread; released with the controller.
  std::vector<fyrne::ScopedConnection> connections;

  // An action this controller queued whose end it reports itself should the action be cancelled
  // before it started: the runner tells only the action's handles then.
  struct Queued {
    Any action;
    fyrne::AsyncHandle<Any> handle;
    bool started = false;
    bool ended = false;
  };
  std::list<Queued> queued;

  fyrne::Storage& storage() const { return *ctx.storage; }
  fyrne::ActionRunner& runner() const { return *ctx.actionRunner; }
  EntityId dataRoot() const { return ctx.storage->assure<fyrne::core::SingletonTag>().first; }
  template <typename T>
  bool has(EntityId entity) const {
    return storage().has(entity, typeInfo<T>().id);
  }

  // The status; kUnknown when it cannot be read.
  AppStatus status() const {
    auto read = storage().getField<&model::AppState::status>(dataRoot());
    return read ? *read : AppStatus::kUnknown;
  }

  void setStatus(AppStatus status) const {
    const EntityId root = dataRoot();
    const fyrne::FieldInfo& field = typeInfo<model::AppState>().getField("status");
    if (!storage().setField(root, field, Any(status))) {
      (void)storage().assignOrUpdate(root, model::AppState{status});
    }
  }

  template <typename T>
  void addTag(EntityId entity) const {
    if (!has<T>(entity)) {
      (void)storage().assignOrUpdate(entity, T{});
    }
  }
  template <typename T>
  void removeTag(EntityId entity) const {
    (void)storage().remove(entity, typeInfo<T>().id);
  }

  // Runs the action synchronously on the entity; the result is dropped (failures reach the error
  // handlers).
  void runOn(Any action, EntityId entity) const { (void)runner().run(std::move(action), entity); }

  // Runs `action` for each entity the observer recorded since its last flush.
  void runForChanges(fyrne::UpdateObserver& observer, const Any& action) const {
    observer.flush();
    for (const EntityId entity : observer.updated()) {
      runOn(action, entity);
    }
  }

  // The children of the entity that are partners, in the storage's view order.
  std::vector<EntityId> partnersOf(EntityId entity) const {
    std::vector<EntityId> partners;
    for (const fyrne::EntityHandle& handle : storage().view<cloud::model::Partner>(entity)) {
      partners.push_back(handle.entity());
    }
    return partners;
  }

  // ---- the queues (AppControllerQueues.cpp) -------------------------------------------------------

  // Queues the action for the entity; the handle when the runner took it.
  std::optional<fyrne::AsyncHandle<Any>> start(std::string_view queue, Any action, EntityId entity);
  // Cancels a queued or running action of the type and entity (without waiting) and queues the
  // new one.
  std::optional<fyrne::AsyncHandle<Any>> replace(std::string_view queue, Any action, EntityId entity);

  // One end callback: the action, its entity, its outcome, and whether it was cancelled (before
  // or while it ran).
  using EndCallback = void (Pimpl::*)(const Any&, EntityId, const fyrne::Result<Any>&, bool);

  static EndCallback endCallbackOf(fyrne::TypeId type);
  static bool hasEndCallback(fyrne::TypeId type) { return endCallbackOf(type) != nullptr; }
  void reportEnd(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled);
  // The runner's finished signal: every end of an action that started, on the main thread.
  static void onActionFinished(Pimpl& p, const Any& action, const fyrne::ActionContext& context,
                               const fyrne::Result<Any>& outcome);

  // ---- the status (AppControllerStatus.cpp) -------------------------------------------------------

  static bool refusesModeSwitch(AppStatus status);
  void startup();
  void logout();
  void restoreAppData();
  // Whether switching between online and offline mode is refused now; logs the refusal.
  bool modeSwitchRefused(std::string_view action) const;
  void switchToOfflineMode();
  void switchToOnlineMode();
  void loginAndSync();
  void onRestoreAppDataFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled);
  void onLoginAndSyncFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
                              bool cancelled);
  // Signed out whatever the outcome.
  void onLogoutFinished(const Any&, EntityId, const fyrne::Result<Any>&, bool);
  // A sign-in that a server refused (cloud::actions::isRefusedSignIn) ends: the record stays on
  // the data root for the sign-in view to say why, the queues "app" and "asset" are cancelled and
  // the status becomes kAuthError. The tasks are kept: their downloads stop while the status is
  // not kOnline and go on where they were once the user has signed in again.
  void endRefusedSignIn(std::string_view instigator, const common::model::AuthError& record);
  // No partner selected and every availability shown; a failed write is dropped.
  void resetProductBrowser(EntityId entity) const;
  void onSwitchToOfflineModeFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome,
                                     bool cancelled);

  // ---- the saved data (AppControllerSavedData.cpp) ------------------------------------------------

  // Writes this build's AppData and loads the saved data on the data root `root`; a failed load
  // settles the status (kUpdateRequired) or asks for an import and a first sync. Privacy settings
  // that are still missing get their defaults.
  void loadSavedData(EntityId root);
  // Derives the tags of the local products the load brought (installed, folder missing).
  void tagLoadedProducts(EntityId root);
  void saveUserData();
  void noteUserDataSaved();
  // Saves the user data when the interval has passed and asks the main loop for a pass at the
  // next save.
  void saveWhenDue();
  // Writes the tokens when they changed since the last pass.
  void saveRenewedTokens();
  // Queues the token save, which writes the tokens into the saved user data on a worker, or asks
  // for a whole save when there is none; nothing when one is queued and has not started yet, as
  // that one reads the tokens when it runs.
  void saveTokens();
  // Saves user and partner data, waiting for each; first the tokens when `tokensDue` (a token
  // save was still queued).
  void saveAtShutdown(bool tokensDue) const;

  // ---- telemetry (AppControllerTelemetry.cpp) -----------------------------------------------------

  void recordRestore(const model::RestoreAppDataResult& result) const;
  // Queues the telemetry upload on its own queue, unless one has not ended yet: an upload is
  // never restarted, and nothing else waits for it.
  void startTelemetryUpload();
  // In kOnline, starts the upload once it is due; asks the main loop for a pass at that time.
  void uploadTelemetryWhenDue(AppStatus status);
  // The end of an upload: the next is due after the interval when it sent, after twice the last
  // wait (at most kTelemetryRetryCap) when it failed, after the same wait when it was cancelled.
  void onTelemetryUploadEnded(std::optional<bool> sent);

  // ---- sign-in redirects (AppControllerRedirects.cpp) ---------------------------------------------

  // Signs in with the code of an accepted redirect: announces it, then replaces a queued or running
  // sign-in with one that uses the code and stands right behind the running actions.
  void signInWithCode(const cloud::SignInRedirect& redirect);
  // Keeps the error of a sign-in that the browser ended without a code (cancelled, denied) as an
  // AuthError without a status, for the sign-in view to say why; nothing is sent.
  void signInNotCompleted(const cloud::SignInRedirect& redirect);

  // ---- catalogs and lists (AppControllerCatalog.cpp) ----------------------------------------------

  // Whether a catalog sync of one of the entity's partners is still queued or running; its end
  // queues the merge of the account's catalog again.
  bool partnerSyncOutstanding(EntityId entity) const;
  // Keeps the NetworkError or BackendError of a catalog's failed sync on its entity, for its list
  // to say why; any other error, or none (a sync that succeeded), leaves neither record there.
  void keepRequestFailure(EntityId entity, const fyrne::Error* error) const;
  // The failure phase of a partner of the entity whose last sync failed; none when none did.
  std::optional<CatalogSyncPhase> partnerFailure(EntityId entity) const;
  void syncCatalog(fyrne::ActionContext& context);
  void syncProductAssets(const fyrne::ActionContext& context, const actions::SyncProductAssets& action);
  static void onActionStarted(Pimpl& p, const Any& action, const fyrne::ActionContext& context);
  void sortAndFilter(EntityId entity) const;
  void onSyncPartnerCatalogFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
                                    bool cancelled);
  void onSyncUserCatalogFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled);
  void onSyncProductAssetsFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled);
  // Connects the observers of the product lists below the data root `root`.
  void connectListObservers(EntityId root);
  // Re-sorts and re-filters the lists whose observers saw changes since the last pass.
  void refreshLists();

  // ---- errors (AppControllerErrors.cpp) -----------------------------------------------------------

  void handleActionError(std::string_view instigator, const fyrne::Error& error) const {
    self->handleActionError(instigator, error);
  }

  AppController* self = nullptr;
};

}  // namespace qeth::app
