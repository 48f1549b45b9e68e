#include "app/AppController.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/RedirectAddress.h"
#include "app/TelemetryService.h"
#include "app/actions/DoLoginAndSync.h"
#include "app/actions/DoSavePartnerData.h"
#include "app/actions/DoSaveUserData.h"
#include "app/actions/FilterProductAssets.h"
#include "app/actions/FilterProductVariants.h"
#include "app/actions/FlushTelemetry.h"
#include "app/actions/LoadAppData.h"
#include "app/actions/SaveUserData.h"
#include "app/actions/SortProductAssets.h"
#include "app/actions/SortProductVariants.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "cloud/CloudModule.h"
#include "cloud/model/Partner.h"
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
#include "fyrne/ModuleMap.h"
#include "fyrne/Path.h"
#include "fyrne/Storage.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/net/UrlEscape.h"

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

struct AppController::Pimpl {
  fyrne::SystemContext ctx;
  std::shared_ptr<spdlog::logger> logger;
  TelemetryService* telemetry = nullptr;
  Clock clock;
  std::chrono::steady_clock::time_point lastUserDataSave;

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

  // Callbacks left with services that outlive the controller hold a weak reference to this and
  // do nothing once it has expired.
  std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);

  fyrne::Storage& storage() const { return *ctx.storage; }
  fyrne::ActionRunner& runner() const { return *ctx.actionRunner; }
  EntityId dataRoot() const { return ctx.storage->assure<fyrne::core::SingletonTag>().first; }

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

  // Signs in with the code of an accepted redirect: announces it, then replaces a queued or running
  // sign-in with one that uses the code and stands right behind the running actions.
  void signInWithCode(const cloud::SignInRedirect& redirect) {
    logger->info("Handling login redirect...");
    ctx.eventManager->queueEvent(events::LoginRedirectReceivedEvent{});
    actions::DoLoginAndSync login;
    login.authCode = redirect.code;
    login.referrerId = redirect.alias;
    const EntityId root = dataRoot();
    if (auto queued = runner().findInQueue<actions::DoLoginAndSync>(kAppQueue, root)) {
      queued->cancel(false);
    }
    if (auto started = runner().runAsync(kAppQueue, std::move(login), root)) {
      started->prioritize(false);
    }
  }
};

AppController::AppController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                             TelemetryService* telemetry, Clock clock)
    : m_pimpl(std::make_unique<Pimpl>()) {
  m_pimpl->ctx = context;
  m_pimpl->logger = std::move(logger);
  m_pimpl->telemetry = telemetry;
  m_pimpl->clock = std::move(clock);
  m_pimpl->lastUserDataSave = m_pimpl->clock();
}

AppController::~AppController() {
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
    fyrne::log(p.logger, internal->severity, fmt::format("Failed to load app data: {}", internal->details));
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
      if (auto running = p.runner().findInQueue<actions::FlushTelemetry>(kAppQueue, EntityId{0})) {
        running->cancel(false);
      }
      (void)p.runner().runAsync(kAppQueue, actions::FlushTelemetry{}, EntityId{0});
    }
  }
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
    p.cloud->setRedirectHandler([this, alive = std::weak_ptr<const bool>(p.alive)](const cloud::SignInRedirect& redirect) {
      // A redirect that carries the sign-in server's error instead of a code starts nothing.
      if (alive.expired() || !redirect.code) {
        return;
      }
      m_pimpl->redirectUsed = true;
      m_pimpl->signInWithCode(redirect);
    });
  }
}

// The hooks of the facade actions come with the controller's actions.
void AppController::registerActionHooks() {}

void AppController::registerErrorHandlers() {
  Pimpl& p = *m_pimpl;
  const std::weak_ptr<const bool> alive = p.alive;
  (void)p.runner().registerActionErrorHandler<InternalError>(
      std::function<void(const Any&, const InternalError&)>([this, alive](const Any& action, const InternalError& record) {
        if (alive.expired()) {
          return;
        }
        const std::string_view name = action.type().name;
        if (record.severity == fyrne::LogLevel::kFatal) {
          handleActionError(name, fyrne::Error(Any(record)));
          return;
        }
        fyrne::log(m_pimpl->logger, record.severity, fmt::format("Internal error caused by {}: {}", name, record.details));
      }));
  (void)p.runner().registerActionErrorHandler<BackendError>(
      std::function<void(const Any&, const BackendError&)>([this, alive](const Any& action, const BackendError& record) {
        if (alive.expired()) {
          return;
        }
        m_pimpl->logger->error("Backend error caused by {}: {}", action.type().name, record.details);
      }));
}

// The start hooks and finalizers of the Do actions come with the controller's actions.
void AppController::connectActionCallbacks() {}

// The finalizers of the HTTP actions come with the controller's metrics.
void AppController::registerActionFinalizers() {}

}  // namespace qeth::app
