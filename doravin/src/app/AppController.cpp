#include "app/AppController.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/RedirectAddress.h"
#include "app/actions/Startup.h"
#include "app/actions/Util.h"
#include "app/actions/catalog/DoFilterProductAssets.h"
#include "app/actions/catalog/DoFilterProductVariants.h"
#include "app/actions/catalog/DoSortProductAssets.h"
#include "app/actions/catalog/DoSortProductVariants.h"
#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/catalog/FilterProductAssets.h"
#include "app/actions/catalog/FilterProductVariants.h"
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/RestoreAppData.h"
#include "app/actions/data/SavePartnerData.h"
#include "app/actions/data/SaveUserData.h"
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
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/RestoreAppDataResult.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/CloudModule.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/EventListener.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Path.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/UrlEscape.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"

namespace qeth::app {
namespace {

using common::model::AuthError;
using common::model::BackendError;
using common::model::InternalError;
using common::model::NetworkError;
using common::model::VersionMismatchError;
using fyrne::Any;
using fyrne::EntityId;
using fyrne::ObserverScope;
using fyrne::typeInfo;
using fyrne::gui::events::AppStartEvent;
using fyrne::gui::events::DropFileEvent;

constexpr std::string_view kAppQueue = "app";
constexpr std::string_view kAssetQueue = "asset";

long long nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// What the callbacks left with the action runner hold. The runner keeps its hooks, finalizers and
// error handlers for as long as it lives, so each of them goes through this and does nothing once
// the controller has cleared it.
struct AppController::Lifeline {
  // The controller's insides; main thread only (every callback but the HTTP finalizers runs there).
  Pimpl* owner = nullptr;
  // The HTTP finalizers run on the thread of the request: they reach the telemetry service under
  // this lock, which the controller's destructor takes to clear it.
  std::mutex telemetryLock;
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

  fyrne::UpdateObserver privacyObserver;
  fyrne::UpdateObserver productSortObserver;
  fyrne::UpdateObserver productFilterObserver;
  fyrne::UpdateObserver treeSelectionObserver;
  fyrne::UpdateObserver productStateObserver;
  fyrne::UpdateObserver assetSortObserver;
  fyrne::UpdateObserver assetFilterObserver;

  std::optional<fyrne::EventHandler<AppStartEvent>> appStartHandler;
  std::optional<fyrne::EventHandler<DropFileEvent>> dropFileHandler;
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

  // Whether a catalog sync of one of the entity's partners is still queued or running; its end
  // queues the merge of the account's catalog again.
  bool partnerSyncOutstanding(EntityId entity) const {
    return std::ranges::any_of(partnersOf(entity), [this](EntityId partner) {
      const auto phase = storage().getField<&model::CatalogSyncState::phase>(partner);
      return phase && (*phase == CatalogSyncPhase::kPending || *phase == CatalogSyncPhase::kActive);
    });
  }

  // The failure phase of a partner of the entity whose last sync failed; none when none did.
  std::optional<CatalogSyncPhase> partnerFailure(EntityId entity) const {
    for (const EntityId partner : partnersOf(entity)) {
      const auto phase = storage().getField<&model::CatalogSyncState::phase>(partner);
      if (phase && (*phase == CatalogSyncPhase::kNetworkError || *phase == CatalogSyncPhase::kUnknownError)) {
        return *phase;
      }
    }
    return std::nullopt;
  }

  // Queues the action for the entity; the handle when the runner took it.
  std::optional<fyrne::AsyncHandle<Any>> start(std::string_view queue, Any action, EntityId entity) {
    std::erase_if(queued, [](const Queued& entry) { return entry.ended; });
    const bool reported = hasEndCallback(action.type().id);
    Any kept = reported ? action : Any{};
    auto started = runner().runAsync(queue, std::move(action), entity);
    if (!started) {
      return std::nullopt;
    }
    if (reported) {
      Queued& entry = queued.emplace_back(Queued{std::move(kept), fyrne::AsyncHandle<Any>(*started)});
      entry.handle.setStartedCallback([&entry] { entry.started = true; });
      entry.handle.setResultCallback([&entry](const fyrne::Result<Any>&) { entry.ended = true; });
      // Marked ended only after the report: what the report starts prunes ended entries, and this
      // one's callback is still running.
      entry.handle.setCanceledCallback([this, &entry] {
        if (!entry.started) {
          reportEnd(entry.action, entry.handle.entity(), fyrne::Error("Action was canceled"), true);
        }
        entry.ended = true;
      });
    }
    return std::move(*started);
  }

  // Cancels a queued or running action of the type and entity (without waiting) and queues the
  // new one.
  std::optional<fyrne::AsyncHandle<Any>> replace(std::string_view queue, Any action, EntityId entity) {
    if (auto found = runner().findInQueue(queue, action.type().id, entity)) {
      found->cancel(false);
    }
    return start(queue, std::move(action), entity);
  }

  // Signs in with the code of an accepted redirect: announces it, then replaces a queued or running
  // sign-in with one that uses the code and stands right behind the running actions.
  void signInWithCode(const cloud::SignInRedirect& redirect) {
    logger->info("Handling login redirect...");
    ctx.eventManager->queueEvent(events::LoginRedirectReceivedEvent{});
    actions::DoLoginAndSync login;
    login.authCode = redirect.code;
    login.referrerId = redirect.alias;
    if (auto started = replace(kAppQueue, Any(std::move(login)), dataRoot())) {
      started->prioritize(false);
    }
  }

  // ---- hooks of the facade actions ---------------------------------------------------------------

  static bool refusesModeSwitch(AppStatus status) {
    return status == AppStatus::kUpdateRequired || status == AppStatus::kUnstable || status == AppStatus::kShutdown;
  }

  void startup() {
    if (refusesModeSwitch(status())) {
      logger->warn("AppAction: Startup not possible right now");
      return;
    }
    logger->info("AppAction: Startup");
    setStatus(AppStatus::kStartup);
    runner().cancelQueue(kAppQueue, true);
    runner().cancelQueue(kAssetQueue, true);
    const EntityId root = dataRoot();
    if (has<model::RequireDataImportTag>(root)) {
      runOn(Any(actions::RestoreAppData{}), root);
    } else {
      runOn(Any(actions::SwitchToOnlineMode{}), root);
    }
  }

  void logout() {
    logger->info("AppAction: Logout");
    runner().cancelQueue(kAppQueue, false);
    runner().cancelQueue(kAssetQueue, false);
    const EntityId root = dataRoot();
    runOn(Any(actions::CancelUnfinishedProductTasks{false}), root);
    (void)start(kAppQueue, Any(actions::DoLogout{}), root);
  }

  void restoreAppData() {
    logger->debug("AppAction: RestoreAppData");
    runner().cancelQueue(kAppQueue, false);
    setStatus(AppStatus::kStartupDataImport);
    (void)start(kAppQueue, Any(actions::DoRestoreAppData{}), dataRoot());
  }

  // Whether switching between online and offline mode is refused now; logs the refusal.
  bool modeSwitchRefused(std::string_view action) const {
    if (refusesModeSwitch(status()) || has<model::RequireDataImportTag>(dataRoot())) {
      logger->warn("AppAction: {} not possible right now", action);
      return true;
    }
    logger->debug("AppAction: {}", action);
    return false;
  }

  void switchToOfflineMode() {
    if (modeSwitchRefused("SwitchToOfflineMode")) {
      return;
    }
    runner().cancelQueue(kAppQueue, false);
    const EntityId root = dataRoot();
    runOn(Any(actions::PauseAllProductTasks{}), root);
    (void)start(kAppQueue, Any(actions::DoSwitchToOfflineMode{}), root);
  }

  void switchToOnlineMode() {
    if (modeSwitchRefused("SwitchToOnlineMode")) {
      return;
    }
    setStatus(AppStatus::kStartupConnect);
    runOn(Any(actions::LoginAndSync{}), dataRoot());
  }

  void loginAndSync() {
    logger->debug("AppAction: LoginAndSync");
    runner().cancelQueue(kAppQueue, false);
    (void)start(kAppQueue, Any(actions::DoLoginAndSync{}), dataRoot());
  }

  void syncCatalog(fyrne::ActionContext& context) {
    logger->debug("AppAction: SyncCatalog");
    const EntityId entity = context.entityId();
    if (entity == EntityId{0}) {
      logger->error("SyncCatalog called with invalid entity");
      return;
    }
    if (!actions::checkActionPreconditions(context, AppStatus::kOnline, actions::ActionRequirement::kNone)) {
      logger->warn("SyncCatalog not possible, not online");
      return;
    }
    if (has<fyrne::core::SingletonTag>(entity) && !has<cloud::model::Partner>(entity)) {
      for (const EntityId partner : partnersOf(entity)) {
        runOn(Any(actions::SyncCatalog{}), partner);
      }
      if (auto started = replace(kAppQueue, Any(actions::DoSyncUserCatalog{}), entity)) {
        started->prioritize(false);
        model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kPending);
      }
      return;
    }
    actions::DoSyncPartnerCatalog sync;
    sync.forceUpdate = has<cloud::model::PartnerUserAssociation>(entity);
    if (auto started = replace(kAppQueue, Any(sync), entity)) {
      logger->trace("Created new DoSyncPartnerCatalog action in account queue, prioritizing it");
      started->prioritize(false);
      model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kPending);
    }
  }

  void syncProductAssets(const fyrne::ActionContext& context, const actions::SyncProductAssets& action) {
    logger->debug("AppAction: SyncProductAssets");
    const EntityId entity = context.entityId();
    if (entity == EntityId{0} || !storage().contains(entity) || !has<fyrne::core::SingletonTag>(entity)) {
      logger->error("SyncProductAssets called with invalid entity");
      return;
    }
    actions::DoSyncProductAssets sync;
    sync.productVariantVersionId = action.productVariantVersionId;
    sync.forceUpdate = true;
    if (auto started = replace(kAssetQueue, Any(sync), entity)) {
      logger->trace("Created new DoSyncProductAssets action in account queue, prioritizing it");
      model::setAssetSyncPhase(&storage(), entity, AssetSyncPhase::kPending);
      started->prioritize(false);
    }
  }

  void saveUserData() {
    logger->trace("AppAction: SaveUserData");
    auto userSaveAct = replace(kAppQueue, Any(actions::DoSaveUserData{}), EntityId{0});
    FYRNE_ASSERT(userSaveAct.has_value(), "userSaveAct");
    userSaveAct->prioritize(false);
    // The save stamps only the written copy; the live record learns the time here, so the
    // status bar shows the last save of this run. The handle is kept: only a live handle hears.
    userSave.emplace(std::move(*userSaveAct));
    userSave->setResultCallback([life = lifeline](const fyrne::Result<Any>& outcome) {
      if (outcome && life->owner != nullptr) {
        life->owner->noteUserDataSaved();
      }
    });
    lastUserDataSave = clock();
  }

  void noteUserDataSaved() {
    const fyrne::TimePoint now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    (void)storage().setField(dataRoot(), typeInfo<model::AppData>().getField("userSavedAt"), Any(now));
  }

  // ---- start hooks and end callbacks of the Do actions ------------------------------------------

  // One end callback: the action, its entity, its outcome, and whether it was cancelled (before
  // or while it ran).
  using EndCallback = void (Pimpl::*)(const Any&, EntityId, const fyrne::Result<Any>&, bool);

  static EndCallback endCallbackOf(fyrne::TypeId type) {
    if (type == typeInfo<actions::DoRestoreAppData>().id) {
      return &Pimpl::onRestoreAppDataFinished;
    }
    if (type == typeInfo<actions::DoLoginAndSync>().id) {
      return &Pimpl::onLoginAndSyncFinished;
    }
    if (type == typeInfo<actions::DoLogout>().id) {
      return &Pimpl::onLogoutFinished;
    }
    if (type == typeInfo<actions::DoSwitchToOfflineMode>().id) {
      return &Pimpl::onSwitchToOfflineModeFinished;
    }
    if (type == typeInfo<actions::DoSyncPartnerCatalog>().id) {
      return &Pimpl::onSyncPartnerCatalogFinished;
    }
    if (type == typeInfo<actions::DoSyncUserCatalog>().id) {
      return &Pimpl::onSyncUserCatalogFinished;
    }
    if (type == typeInfo<actions::DoSyncProductAssets>().id) {
      return &Pimpl::onSyncProductAssetsFinished;
    }
    return nullptr;
  }
  static bool hasEndCallback(fyrne::TypeId type) { return endCallbackOf(type) != nullptr; }

  void reportEnd(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
    if (const EndCallback callback = endCallbackOf(action.type().id)) {
      (this->*callback)(action, entity, outcome, cancelled);
    }
  }

  // The runner's finished signal: every end of an action that started, on the main thread.
  static void onActionFinished(Pimpl& p, const Any& action, const fyrne::ActionContext& context,
                               const fyrne::Result<Any>& outcome) {
    p.reportEnd(action, context.entityId(), outcome, !context.shouldRun());
  }

  static void onActionStarted(Pimpl& p, const Any& action, const fyrne::ActionContext& context) {
    const fyrne::TypeId type = action.type().id;
    const EntityId entity = context.entityId();
    if (type == typeInfo<actions::DoSyncPartnerCatalog>().id) {
      p.logger->info("Sync partner catalog started");
      model::setCatalogSyncPhase(&p.storage(), entity, CatalogSyncPhase::kActive);
    } else if (type == typeInfo<actions::DoSyncUserCatalog>().id) {
      p.logger->info("Sync user catalog started");
      model::setCatalogSyncPhase(&p.storage(), entity, CatalogSyncPhase::kActive);
    } else if (type == typeInfo<actions::DoSyncProductAssets>().id) {
      p.logger->info("Sync product assets started");
      model::setAssetSyncPhase(&p.storage(), entity, AssetSyncPhase::kActive);
    }
  }

  template <typename Phase>
  static Phase failurePhase(const fyrne::Error& error) {
    return error.payload().tryGet<NetworkError>() != nullptr ? Phase::kNetworkError : Phase::kUnknownError;
  }

  void onRestoreAppDataFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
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
    removeTag<model::RequireDataImportTag>(entity);
    runOn(Any(actions::SwitchToOnlineMode{}), entity);
  }

  void recordRestore(const model::RestoreAppDataResult& result) const {
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    telemetry->addCounter("restoreAppData_total", 1.0,
                          {{"foundUserData", flag(result.foundLegacyUserData)},
                           {"importedUserData", flag(result.importedLegacyUserData)},
                           {"foundProductData", flag(result.foundLegacyProductData)},
                           {"importedProductData", flag(result.importedLegacyProductData)},
                           {"importedVariantCount", std::to_string(result.importedLocalProductVariantCount)},
                           {"skippedVariantCount", std::to_string(result.skippedLocalProductVariantCount)}});
    if (!result.foundLegacyUserData && !result.foundLegacyProductData) {
      return;
    }
    const bool failed = result.legacyUserDataImportError || result.legacyProductDataImportError;
    telemetry->addLogEvent(
        nowNanoseconds(), "app", failed ? 4 : 2,
        fmt::format("Imported legacy data from previous installation: ud {} iud {} fpd {} ipd {} ivc {} svc {} - "
                    "ude \"{}\" - pde \"{}\"",
                    result.foundLegacyUserData, result.importedLegacyUserData, result.foundLegacyProductData,
                    result.importedLegacyProductData, result.importedLocalProductVariantCount,
                    result.skippedLocalProductVariantCount, result.legacyUserDataImportError.value_or("OK"),
                    result.legacyProductDataImportError.value_or("OK")));
  }

  void onLoginAndSyncFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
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
    const bool forceUpdate = typedAction->authCode.has_value();
    logger->info("Login and sync finished successfully");
    setStatus(AppStatus::kOnline);
    runOn(Any(actions::SaveUserData{}), EntityId{0});
    if (forceUpdate) {
      addTag<model::RequireSyncTag>(dataRootEnt);
    }
    const std::vector<EntityId> partners = partnersOf(dataRootEnt);
    for (const EntityId partner : partners) {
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
      (void)replace(kAppQueue, Any(actions::FlushTelemetry{}), EntityId{0});
    }
  }

  // Signed out whatever the outcome.
  void onLogoutFinished(const Any&, EntityId, const fyrne::Result<Any>&, bool) {
    const EntityId root = dataRoot();
    setStatus(AppStatus::kAuthError);
    resetProductBrowser(root);
    runOn(Any(actions::SaveUserData{}), EntityId{0});
  }

  // No partner selected and every availability shown; a failed write is dropped.
  void resetProductBrowser(EntityId entity) const {
    (void)storage().setField(entity, typeInfo<model::ProductBrowserViewState>().getField("selectedPartnerId"),
                             Any(0LL));
    (void)storage().setField(entity, typeInfo<model::ProductListViewState>().getField("availability"),
                             Any(AvailabilityFilter::kAll));
  }

  void sortAndFilter(EntityId entity) const {
    runOn(Any(actions::SortProductVariants{}), entity);
    runOn(Any(actions::FilterProductVariants{}), entity);
  }

  void onSwitchToOfflineModeFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome,
                                     bool cancelled) {
    if (cancelled) {
      logger->trace("Switch to offline mode was canceled");
      return;
    }
    if (!outcome) {
      logger->warn("Switch to offline mode failed with error: {}", outcome.error());
      setStatus(AppStatus::kUnstable);
      return;
    }
    resetProductBrowser(entity);
    logger->info("Switch to offline mode finished successfully");
    setStatus(AppStatus::kOffline);
    model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kComplete);
    removeTag<model::RequireSyncTag>(entity);
    sortAndFilter(dataRoot());
    runOn(Any(actions::SaveUserData{}), EntityId{0});
  }

  void onSyncPartnerCatalogFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
                                    bool cancelled) {
    if (cancelled) {
      model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kCancelled);
      return;
    }
    if (!outcome) {
      logger->warn("Sync partner catalog failed: {}", outcome.error().message());
      model::setCatalogSyncPhase(&storage(), entity, failurePhase<CatalogSyncPhase>(outcome.error()));
      // The user catalog misses this partner's products: once no partner sync is left it fails
      // with them (a merge still queued keeps the failure, see onSyncUserCatalogFinished), so a
      // Refresh of the user's list says that it failed.
      if (!partnerSyncOutstanding(dataRoot())) {
        userCatalogWaits = false;
        model::setCatalogSyncPhase(&storage(), dataRoot(), failurePhase<CatalogSyncPhase>(outcome.error()));
      }
      if (has<model::RequireSyncTag>(entity)) {
        handleActionError("syncPartnerCatalog", outcome.error());
      }
      return;
    }
    logger->info("Sync partner catalog finished on {}", static_cast<std::uint32_t>(entity));
    model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kComplete);
    removeTag<model::RequireSyncTag>(entity);
    treeSelectionObserver.disconnectEntity(entity);
    treeSelectionObserver.connect(entity, typeInfo<model::TreeViewNodeSelectedTag>().id, fyrne::FieldId{0},
                                  ObserverScope::kChildren);
    sortAndFilter(entity);
    if (auto started = replace(kAppQueue, Any(actions::DoSyncUserCatalog{}), dataRoot())) {
      started->prioritize(false);
    }
    const auto* sync = action.tryGet<actions::DoSyncPartnerCatalog>();
    auto partnerId = storage().getField<&cloud::model::Partner::id>(entity);
    if (sync != nullptr && partnerId && telemetry != nullptr) {
      telemetry->addCounter("syncPartnerCatalog_total", 1.0,
                            {{"partner", std::to_string(*partnerId)}, {"forced", sync->forceUpdate ? "true" : "false"}});
    }
  }

  void onSyncUserCatalogFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
    if (cancelled) {
      logger->trace("Sync user catalog cancelled");
      model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kCancelled);
      return;
    }
    if (!outcome) {
      // The merge ran ahead of a partner's sync that has not ended: it runs again when that sync
      // ends, so it is no failure, and the catalog's sync stays pending.
      if (outcome.error().message() == "Partner not synchronized" && partnerSyncOutstanding(entity)) {
        logger->debug("Sync user catalog waits for the partner catalogs");
        userCatalogWaits = true;
        model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kPending);
        return;
      }
      userCatalogWaits = false;
      logger->warn("Sync user catalog failed: {}", outcome.error().message());
      model::setCatalogSyncPhase(&storage(), entity, failurePhase<CatalogSyncPhase>(outcome.error()));
      // A merge that ran ahead of a partner's pending sync ("Partner not synchronized") runs again
      // when that sync ends; only the later outcome decides the status.
      if (has<model::RequireSyncTag>(entity) && !partnerSyncOutstanding(entity)) {
        handleActionError("syncUserCatalog", outcome.error());
      }
      return;
    }
    userCatalogWaits = false;
    logger->info("Sync user catalog finished");
    // Merged without the products of a partner whose last sync failed: that failure stays shown.
    model::setCatalogSyncPhase(&storage(), entity, partnerFailure(entity).value_or(CatalogSyncPhase::kComplete));
    removeTag<model::RequireSyncTag>(entity);
    sortAndFilter(entity);
    runOn(Any(actions::SaveUserData{}), EntityId{0});
    runOn(Any(actions::SavePartnerData{}), EntityId{0});
    if (telemetry != nullptr) {
      telemetry->addCounter("syncUserCatalog_total", 1.0);
    }
  }

  void onSyncProductAssetsFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
    if (cancelled) {
      model::setAssetSyncPhase(&storage(), entity, AssetSyncPhase::kCancelled);
      return;
    }
    if (!outcome) {
      model::setAssetSyncPhase(&storage(), entity, failurePhase<AssetSyncPhase>(outcome.error()));
      return;
    }
    logger->info("Sync product assets finished");
    model::setAssetSyncPhase(&storage(), entity, AssetSyncPhase::kComplete);
    const fyrne::TypeInfo& view = typeInfo<model::AssetListViewState>();
    assetFilterObserver.disconnectAll();
    assetFilterObserver.connect(entity, view.id, view.getField("textFilter").id, ObserverScope::kSelf);
    assetSortObserver.disconnectAll();
    assetSortObserver.connect(entity, view.id, view.getField("sortBy").id, ObserverScope::kSelf);
    assetSortObserver.connect(entity, view.id, view.getField("sortOrder").id, ObserverScope::kSelf);
    (void)assetFilterObserver.collect();
    (void)assetSortObserver.collect();
    if (telemetry != nullptr) {
      telemetry->addCounter("syncProductAssets_total", 1.0);
    }
  }

  void handleActionError(std::string_view instigator, const fyrne::Error& error) const {
    self->handleActionError(instigator, error);
  }

  AppController* self = nullptr;
};

AppController::AppController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                             TelemetryService* telemetry, Clock clock)
    : m_pimpl(std::make_unique<Pimpl>()) {
  m_pimpl->ctx = context;
  m_pimpl->logger = std::move(logger);
  m_pimpl->telemetry = telemetry;
  m_pimpl->clock = std::move(clock);
  m_pimpl->lastUserDataSave = m_pimpl->clock();
  m_pimpl->self = this;
  m_pimpl->lifeline->owner = m_pimpl.get();
  m_pimpl->lifeline->telemetry = telemetry;
}

AppController::~AppController() {
  Lifeline& lifeline = *m_pimpl->lifeline;
  lifeline.owner = nullptr;
  {
    const std::scoped_lock lock(lifeline.telemetryLock);
    lifeline.telemetry = nullptr;
  }
  if (m_pimpl->cloud != nullptr) {
    m_pimpl->cloud->setRedirectHandler({});
  }
}

fyrne::Result<fyrne::Nothing> AppController::start() {
  Pimpl& p = *m_pimpl;
  fyrne::Storage& storage = p.storage();
  p.runner().setQueueLimit(kAppQueue, 1);
  p.runner().setQueueLimit(kAssetQueue, 1);
  registerEventHandlers();
  registerActionHooks();
  registerErrorHandlers();
  connectActionCallbacks();
  registerActionFinalizers();

  const EntityId root = p.dataRoot();
  (void)storage.getOrAssign<model::AppState>(root);

  for (fyrne::UpdateObserver* observer :
       {&p.privacyObserver, &p.productSortObserver, &p.productFilterObserver, &p.treeSelectionObserver,
        &p.productStateObserver, &p.assetSortObserver, &p.assetFilterObserver}) {
    observer->setStorage(&storage);
  }
  const auto fieldOf = [](const fyrne::TypeInfo& type, std::string_view name) { return type.getField(name).id; };
  const fyrne::TypeInfo& listView = typeInfo<model::ProductListViewState>();
  p.privacyObserver.connect(root, typeInfo<model::PrivacySettings>().id, fyrne::FieldId{0}, ObserverScope::kSelf);
  p.productSortObserver.connect(root, listView.id, fieldOf(listView, "sortBy"), ObserverScope::kSelfAndChildren);
  p.productSortObserver.connect(root, listView.id, fieldOf(listView, "sortOrder"), ObserverScope::kSelfAndChildren);
  p.productFilterObserver.connect(root, listView.id, fieldOf(listView, "textFilter"), ObserverScope::kSelfAndChildren);
  p.productFilterObserver.connect(root, listView.id, fieldOf(listView, "availability"),
                                  ObserverScope::kSelfAndChildren);
  p.treeSelectionObserver.connect(root, typeInfo<model::TreeViewNodeSelectedTag>().id, fyrne::FieldId{0},
                                  ObserverScope::kChildren);
  for (const fyrne::TypeId type : {typeInfo<model::AvailableProductVariantVersion>().id,
                                   typeInfo<model::ProductInstalledTag>().id,
                                   typeInfo<model::ProductUpdateAvailableTag>().id}) {
    p.productStateObserver.connect(root, type, fyrne::FieldId{0}, ObserverScope::kChildren);
  }
  (void)p.privacyObserver.onEntityChange().connect<&AppController::onPrivacySettingsChanged>(this);

  (void)storage.assignOrUpdate(root, model::AppData{});

  fyrne::Result<Any> loaded = p.runner().run(Any(actions::LoadAppData{}), root);
  bool startAfresh = false;
  if (loaded) {
    FYRNE_ASSERT(storage.has(root, typeInfo<model::AppData>().id), "m_ctx.storage->has<model::AppData>(rootEnt)");
    p.logger->trace("Successfully loaded app data");
  } else if (const auto* mismatch = loaded.error().payload().tryGet<VersionMismatchError>()) {
    p.logger->warn("Failed to load app data due to version mismatch error: version of saved data is {}",
                   mismatch->requiredVersion);
    p.setStatus(AppStatus::kUpdateRequired);
  } else if (const auto* internal = loaded.error().payload().tryGet<InternalError>()) {
    // An information (a first start has no data yet) is no failure.
    const bool failed = internal->severity > fyrne::LogLevel::kInfo;
    fyrne::log(p.logger, internal->severity,
               fmt::format("{}: {}", failed ? "Failed to load app data" : "Starting afresh", internal->details));
    startAfresh = true;
  } else {
    p.logger->warn("Failed to load app data - starting with initial state");
    startAfresh = true;
  }
  if (startAfresh) {
    (void)storage.assignOrUpdate(root, model::RequireDataImportTag{});
    if (!storage.has(root, typeInfo<model::RequireSyncTag>().id)) {
      (void)storage.assignOrUpdate(root, model::RequireSyncTag{});
    }
  }

  if (!storage.has(root, typeInfo<model::PrivacySettings>().id)) {
    (void)storage.assignOrUpdate(root, model::PrivacySettings{true, false});
  }
  return fyrne::Nothing{};
}

void AppController::tick() {
  Pimpl& p = *m_pimpl;
  const AppStatus status = p.status();
  if (status != AppStatus::kOffline && status != AppStatus::kOnline) {
    return;
  }

  p.runForChanges(p.productSortObserver, Any(actions::SortProductVariants{}));
  p.runForChanges(p.productFilterObserver, Any(actions::FilterProductVariants{}));
  p.treeSelectionObserver.flush();
  for (const EntityId entity : p.treeSelectionObserver.updated()) {
    EntityId parent{0};
    {
      const std::lock_guard lock(p.storage());
      parent = p.storage().getParent(entity);
      if (parent != EntityId{0} && !p.storage().has(parent, typeInfo<cloud::model::Partner>().id)) {
        parent = EntityId{0};
      }
    }
    if (parent != EntityId{0}) {
      p.runOn(Any(actions::FilterProductVariants{}), parent);
    }
  }
  p.productStateObserver.flush();
  if (!p.productStateObserver.updated().empty()) {
    p.runOn(Any(actions::FilterProductVariants{}), p.dataRoot());
  }
  p.runForChanges(p.assetSortObserver, Any(actions::SortProductAssets{}));
  p.runForChanges(p.assetFilterObserver, Any(actions::FilterProductAssets{}));

  if (p.clock() - p.lastUserDataSave > kUserDataSaveInterval) {
    p.runOn(Any(actions::SaveUserData{}), EntityId{0});
    if (status == AppStatus::kOnline) {
      (void)p.replace(kAppQueue, Any(actions::FlushTelemetry{}), EntityId{0});
    }
  }
  // The main loop sleeps while nothing happens: it wakes for the next save.
  fyrne::LoopSchedule::main().requestPassIn(p.lastUserDataSave + kUserDataSaveInterval - p.clock() +
                                            std::chrono::milliseconds(1));
}

void AppController::shutdown() {
  Pimpl& p = *m_pimpl;
  p.setStatus(AppStatus::kShutdown);
  p.runner().cancelQueue(kAppQueue, true);
  p.runner().cancelQueue(kAssetQueue, true);
  if (auto saved = p.runner().run(Any(actions::DoSaveUserData{}), EntityId{0})) {
    p.logger->trace("Saved user data");
  } else {
    p.logger->warn("Failed to save user data: {}", saved.error());
  }
  if (auto saved = p.runner().run(Any(actions::DoSavePartnerData{}), EntityId{0})) {
    p.logger->trace("Saved partner data");
  } else {
    p.logger->warn("Failed to save partner data: {}", saved.error());
  }
}

void AppController::handleActionError(std::string_view instigator, const fyrne::Error& error) {
  Pimpl& p = *m_pimpl;
  const EntityId root = p.dataRoot();
  p.runner().cancelQueue(kAppQueue, false);
  p.runner().cancelQueue(kAssetQueue, false);
  if (p.status() == AppStatus::kUnstable) {
    return;
  }

  const Any& payload = error.payload();
  // The record becomes a component of the data root, which the error view shows. A payload of an
  // unregistered type cannot be stored; the storage's refusal is dropped.
  const auto store = [&] {
    if (!payload.empty()) {
      (void)p.storage().assignOrUpdate(root, fyrne::ComponentData<>(payload));
    }
  };
  if (payload.tryGet<AuthError>() != nullptr) {
    p.logger->debug("App state change due to auth error instigated by {}: {}", instigator, error);
    p.setStatus(AppStatus::kAuthError);
  } else if (payload.tryGet<NetworkError>() != nullptr) {
    p.logger->debug("App state change due to network error instigated by {}: {}", instigator, error);
    p.setStatus(AppStatus::kConnectionError);
  } else if (payload.tryGet<VersionMismatchError>() != nullptr) {
    p.logger->warn("App requires update due to version mismatch error instigated by {}: {}", instigator, error);
    p.setStatus(AppStatus::kUpdateRequired);
  } else if (payload.is<BackendError>()) {
    const auto* backendError = payload.tryGet<BackendError>();
    FYRNE_ASSERT(backendError != nullptr, "backendError != nullptr");
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to backend error instigated by {}: {} / {} - {}", instigator,
                    static_cast<int>(backendError->httpStatusCode), backendError->apiStatusCode,
                    backendError->details);
  } else if (payload.is<InternalError>()) {
    const auto* internalError = payload.tryGet<InternalError>();
    FYRNE_ASSERT(internalError != nullptr, "internalError != nullptr");
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to internal error instigated by {}: {}", instigator,
                    internalError->details);
  } else {
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to unknown error instigated by {}: {}", instigator, error);
  }
}

void AppController::onPrivacySettingsChanged(EntityId entity) {
  Pimpl& p = *m_pimpl;
  if (!p.storage().has(entity, typeInfo<model::PrivacySettings>().id)) {
    return;
  }
  auto privacySettings = p.storage().get<model::PrivacySettings>(entity);
  FYRNE_ASSERT(privacySettings && privacySettings->value() != nullptr, "privacySettings");
  const model::PrivacySettings settings = *privacySettings->value();
  TelemetryService* telemetry = p.telemetry;
  const bool wasConfigured = telemetry != nullptr && telemetry->configured().load();
  p.logger->info("Handling change of privacy settings... was already configured: {} - diag: {} - usage: {}",
                 wasConfigured, settings.enableDiagnostics, settings.enableUsageStatistics);
  if (telemetry == nullptr) {
    return;
  }
  const bool hadLogs = telemetry->includeLogs().load();
  const bool hadMetrics = telemetry->includeMetrics().load();
  telemetry->includeLogs().store(settings.enableDiagnostics);
  telemetry->includeMetrics().store(settings.enableUsageStatistics);
  telemetry->configured().store(true);
  if (!wasConfigured) {
    return;
  }
  const auto record = [&](std::string_view text) { telemetry->addLogEvent(nowNanoseconds(), "app.telemetry", 2, text); };
  if (hadLogs != settings.enableDiagnostics) {
    record(settings.enableDiagnostics ? "Diagnostics enabled" : "Diagnostics disabled");
  }
  if (hadMetrics != settings.enableUsageStatistics) {
    record(settings.enableUsageStatistics ? "Usage statistics enabled" : "Usage statistics disabled");
  }
}

void AppController::handleLoginRedirect(const fyrne::Path& path) {
  Pimpl& p = *m_pimpl;
  const std::string_view address = path.text();
  const fyrne::Dictionary<std::string> query = fyrne::net::detail::parseQueryString(address);
  // Only the answer to a sign-in this instance started counts: the cloud module knows their
  // states and accepts each once; its handler then starts the sign-in.
  p.redirectUsed = false;
  if (query.contains("code") && p.cloud != nullptr) {
    (void)p.cloud->receiveRedirect(address);
  }
  if (!std::exchange(p.redirectUsed, false)) {
    p.logger->error("Malformed login redirect query: \"{}\"", redactRedirectAddress(address));
  }
}

void AppController::registerEventHandlers() {
  Pimpl& p = *m_pimpl;
  p.appStartHandler.emplace([this](const AppStartEvent& event) {
    if (!event.isAdditionalInstance || event.args.size() < 2 || !isRedirectAddress(event.args[1])) {
      return;
    }
    handleLoginRedirect(fyrne::Path(event.args[1]));
  });
  p.dropFileHandler.emplace([this](const DropFileEvent& event) {
    if (event.path.valid() && isRedirectAddress(event.path.text())) {
      handleLoginRedirect(event.path);
    }
  });
  p.ctx.eventManager->connect<AppStartEvent>(&*p.appStartHandler);
  p.ctx.eventManager->connect<DropFileEvent>(&*p.dropFileHandler);

  if (p.ctx.modules != nullptr) {
    p.cloud = dynamic_cast<cloud::CloudModule*>(p.ctx.modules->find(cloud::CloudModule::kId));
  }
  if (p.cloud != nullptr) {
    p.cloud->setRedirectHandler([lifeline = p.lifeline](const cloud::SignInRedirect& redirect) {
      // A redirect that carries the sign-in server's error instead of a code starts nothing.
      if (lifeline->owner == nullptr || !redirect.code) {
        return;
      }
      lifeline->owner->redirectUsed = true;
      lifeline->owner->signInWithCode(redirect);
    });
  }
}

namespace {

// Registers the hook of the facade action T: `run` with the controller's insides, the run's
// context and the action, as long as the controller lives. The facade run succeeds either way.
template <typename T, typename Owner, typename Run>
void registerFacadeHook(fyrne::ActionRunner& runner, std::shared_ptr<Owner> lifeline, Run run) {
  (void)runner.registerActionHook<T>(
      [lifeline = std::move(lifeline), run](fyrne::ActionContext* context, const T& action) -> fyrne::Result<fyrne::Nothing> {
        if (lifeline->owner != nullptr && context != nullptr) {
          run(*lifeline->owner, *context, action);
        }
        return fyrne::Nothing{};
      });
}

}  // namespace

void AppController::registerActionHooks() {
  Pimpl& p = *m_pimpl;
  fyrne::ActionRunner& runner = p.runner();
  const auto& life = p.lifeline;
  registerFacadeHook<actions::Startup>(runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.startup(); });
  registerFacadeHook<actions::ConnectToPartner>(runner, life, [](Pimpl& o, fyrne::ActionContext& context, const auto&) {
    o.logger->info("AppAction: ConnectToPartner");
    (void)context.run(Any(actions::DoConnectToPartner{}), context.entityId());
  });
  registerFacadeHook<actions::LoginWithPartner>(runner, life, [](Pimpl& o, fyrne::ActionContext& context, const auto&) {
    o.logger->info("AppAction: LoginWithPartner");
    (void)context.run(Any(actions::DoLoginWithPartner{}), context.entityId());
  });
  registerFacadeHook<actions::Logout>(runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.logout(); });
  registerFacadeHook<actions::RestoreAppData>(runner, life,
                                              [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.restoreAppData(); });
  registerFacadeHook<actions::SwitchToOfflineMode>(
      runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.switchToOfflineMode(); });
  registerFacadeHook<actions::SwitchToOnlineMode>(
      runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.switchToOnlineMode(); });
  registerFacadeHook<actions::LoginAndSync>(runner, life,
                                            [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.loginAndSync(); });
  registerFacadeHook<actions::SyncCatalog>(
      runner, life, [](Pimpl& o, fyrne::ActionContext& context, const auto&) { o.syncCatalog(context); });
  // The list actions replace the Do action of their entity, so a burst of changes sorts or filters
  // once.
  const auto replaceOn = [&](std::string_view queue, std::string_view name, Any doAction) {
    return [queue, name, doAction](Pimpl& o, fyrne::ActionContext& context, const auto&) {
      o.logger->trace("AppAction: {}", name);
      (void)o.replace(queue, doAction, context.entityId());
    };
  };
  registerFacadeHook<actions::SortProductVariants>(
      runner, life, replaceOn(kAppQueue, "SortProductVariants", Any(actions::DoSortProductVariants{})));
  registerFacadeHook<actions::FilterProductVariants>(
      runner, life, replaceOn(kAppQueue, "FilterProductVariants", Any(actions::DoFilterProductVariants{})));
  registerFacadeHook<actions::SyncProductAssets>(
      runner, life,
      [](Pimpl& o, fyrne::ActionContext& context, const actions::SyncProductAssets& action) {
        o.syncProductAssets(context, action);
      });
  registerFacadeHook<actions::SortProductAssets>(
      runner, life, replaceOn(kAssetQueue, "SortProductAssets", Any(actions::DoSortProductAssets{})));
  registerFacadeHook<actions::FilterProductAssets>(
      runner, life, replaceOn(kAssetQueue, "FilterProductAssets", Any(actions::DoFilterProductAssets{})));
  registerFacadeHook<actions::SaveUserData>(runner, life,
                                            [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.saveUserData(); });
  registerFacadeHook<actions::SavePartnerData>(runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) {
    o.logger->trace("AppAction: SavePartnerData");
    (void)o.replace(kAppQueue, Any(actions::DoSavePartnerData{}), EntityId{0});
  });
}

void AppController::registerErrorHandlers() {
  Pimpl& p = *m_pimpl;
  (void)p.runner().registerActionErrorHandler<InternalError>(std::function<void(const Any&, const InternalError&)>(
      [lifeline = p.lifeline](const Any& action, const InternalError& record) {
        if (lifeline->owner == nullptr) {
          return;
        }
        const std::string_view name = action.type().name;
        if (record.severity == fyrne::LogLevel::kFatal) {
          lifeline->owner->handleActionError(name, fyrne::Error(Any(record)));
          return;
        }
        // A record of information level (a first start's missing data file) is said as it is.
        fyrne::log(lifeline->owner->logger, record.severity,
                   record.severity > fyrne::LogLevel::kInfo ? fmt::format("Internal error caused by {}: {}", name, record.details)
                                                            : fmt::format("{}: {}", name, record.details));
      }));
  (void)p.runner().registerActionErrorHandler<BackendError>(std::function<void(const Any&, const BackendError&)>(
      [lifeline = p.lifeline](const Any& action, const BackendError& record) {
        if (lifeline->owner != nullptr) {
          lifeline->owner->logger->error("Backend error caused by {}: {}", action.type().name, record.details);
        }
      }));
}

// The start hooks and end callbacks go on the runner's per-type signals, which report every start
// and every end of a started action on the main thread, a cancellation while running included.
// An action cancelled before it started is reported by the controller itself, through the handle
// it kept when it queued it.
void AppController::connectActionCallbacks() {
  Pimpl& p = *m_pimpl;
  p.connections.clear();
  for (const fyrne::TypeId type :
       {typeInfo<actions::DoRestoreAppData>().id, typeInfo<actions::DoLoginAndSync>().id,
        typeInfo<actions::DoLogout>().id, typeInfo<actions::DoSwitchToOfflineMode>().id,
        typeInfo<actions::DoSyncPartnerCatalog>().id, typeInfo<actions::DoSyncUserCatalog>().id,
        typeInfo<actions::DoSyncProductAssets>().id}) {
    p.connections.emplace_back(p.runner().onActionFinished(type).connect<&Pimpl::onActionFinished>(p));
  }
  for (const fyrne::TypeId type : {typeInfo<actions::DoSyncPartnerCatalog>().id,
                                   typeInfo<actions::DoSyncUserCatalog>().id,
                                   typeInfo<actions::DoSyncProductAssets>().id}) {
    p.connections.emplace_back(p.runner().onActionStarted(type).connect<&Pimpl::onActionStarted>(p));
  }
}

namespace {

// Records the connect time of a finished request as "httpConnectTimeSeconds"; nothing for a
// request that asked not to be logged, was cancelled or failed.
template <typename Owner>
void recordConnectTime(Owner& lifeline, std::string_view method, const fyrne::ActionContext* context,
                       const std::string& url, bool suppressLogging, const fyrne::Result<Any>& outcome) {
  if (suppressLogging || (context != nullptr && !context->shouldRun()) || !outcome) {
    return;
  }
  const auto* response = outcome->tryGet<fyrne::net::HttpResponse>();
  if (response == nullptr) {
    return;
  }
  const std::scoped_lock lock(lifeline.telemetryLock);
  if (lifeline.telemetry != nullptr) {
    lifeline.telemetry->addHistogram(
        "httpConnectTimeSeconds", response->connectTimeSeconds,
        {{"method", std::string(method)}, {"url", url}, {"status", std::to_string(static_cast<int>(response->statusCode))}});
  }
}

}  // namespace

void AppController::registerActionFinalizers() {
  Pimpl& p = *m_pimpl;
  using fyrne::net::actions::HttpGet;
  using fyrne::net::actions::HttpPost;
  (void)p.runner().registerActionFinalizer<HttpGet>(
      [lifeline = p.lifeline](const fyrne::ActionContext* context, const HttpGet& request, const fyrne::Result<Any>& outcome) {
        recordConnectTime(*lifeline, "GET", context, request.url, request.suppressLogging, outcome);
      });
  (void)p.runner().registerActionFinalizer<HttpPost>(
      [lifeline = p.lifeline](const fyrne::ActionContext* context, const HttpPost& request, const fyrne::Result<Any>& outcome) {
        recordConnectTime(*lifeline, "POST", context, request.url, request.suppressLogging, outcome);
      });
}

}  // namespace qeth::app
