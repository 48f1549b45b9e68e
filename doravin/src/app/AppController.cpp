/*
 * Sets up the controller's shared state and drives its life: construction, start, one tick per
 * frame, shutdown and destruction. The state lives in the Pimpl, and the work of each step is
 * mostly done by its methods. A small Lifeline object holds pointers back to the Pimpl and the
 * telemetry service; the destructor clears them, so that callbacks which outlast the controller
 * can tell that it is gone. start() has to come before the first tick(), because it gives the
 * observers their storage and connects them.
 */
#include "app/AppController.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "app/AppControllerPimpl.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/model/AppState.h"
#include "app/model/PrivacySettings.h"
#include "cloud/model/AuthData.h"
#include "fyrne/Storage.h"
#include "fyrne/UpdateObserver.h"

namespace qeth::app {

AppController::AppController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                             TelemetryService* telemetry, Clock clock)
    : m_pimpl(std::make_unique<Pimpl>()) {
  m_pimpl->ctx = context;
  m_pimpl->logger = std::move(logger);
  m_pimpl->telemetry = telemetry;
  m_pimpl->clock = std::move(clock);
  // One reading of the clock serves both timers. Built at 100 s, the controller counts its save
  // interval from 100 s and has its next upload set for 160 s.
  m_pimpl->lastUserDataSave = m_pimpl->clock();
  m_pimpl->nextTelemetryUpload = m_pimpl->lastUserDataSave + kTelemetryUploadInterval;
  m_pimpl->self = this;
  m_pimpl->lifeline->owner = m_pimpl.get();
  m_pimpl->lifeline->telemetry = telemetry;
}

AppController::~AppController() {
  Lifeline& lifeline = *m_pimpl->lifeline;
  lifeline.owner = nullptr;
  {
    // Finalizers use the telemetry pointer on request threads, so it is cleared under the lock;
    // the owner pointer above belongs to the main thread and needs none.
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
  p.runner().setQueueLimit(kListQueue, 1);
  p.runner().setQueueLimit(kTokenQueue, 1);
  p.runner().setQueueLimit(actions::kTelemetryUploadQueue, 1);
  registerEventHandlers();
  registerActionHooks();
  registerErrorHandlers();
  connectActionCallbacks();
  registerActionFinalizers();

  const EntityId root = p.dataRoot();
  (void)storage.getOrAssign<model::AppState>(root);

  for (fyrne::UpdateObserver* observer :
       {&p.privacyObserver, &p.productSortObserver, &p.productFilterObserver, &p.treeSelectionObserver,
        &p.productStateObserver, &p.assetSortObserver, &p.assetFilterObserver, &p.authObserver}) {
    observer->setStorage(&storage);
  }
  p.privacyObserver.connect(root, typeInfo<model::PrivacySettings>().id, fyrne::FieldId{0}, ObserverScope::kSelf);
  p.connectListObservers(root);
  p.authObserver.connect(root, typeInfo<cloud::model::AuthData>().id, fyrne::FieldId{0}, ObserverScope::kSelf);
  (void)p.privacyObserver.onEntityChange().connect<&AppController::onPrivacySettingsChanged>(this);

  // Comes after the observers are connected, so what the load writes reaches them as changes, the
  // saved privacy settings among them.
  p.loadSavedData(root);
  // The loaded tokens are the saved ones: no change to write.
  p.authObserver.flush();
  return fyrne::Nothing{};
}

void AppController::tick() {
  Pimpl& p = *m_pimpl;
  // Tokens are written in every status: the start-up's refresh spends the saved refresh token.
  p.saveRenewedTokens();
  const AppStatus status = p.status();
  if (status != AppStatus::kOffline && status != AppStatus::kOnline) {
    return;
  }

  p.refreshLists();
  p.saveWhenDue();
  p.uploadTelemetryWhenDue(status);
}

void AppController::shutdown() {
  Pimpl& p = *m_pimpl;
  // Set before the queues are cancelled, so that code called back by the cancelling already finds
  // kShutdown.
  p.setStatus(AppStatus::kShutdown);
  p.runner().cancelQueue(kAppQueue, true);
  p.runner().cancelQueue(kAssetQueue, true);
  p.runner().cancelQueue(kListQueue, true);
  // A count above zero means that a token write was cut off here, so saveAtShutdown is told that
  // the tokens still have to be written.
  const bool tokensDue = p.runner().cancelQueue(kTokenQueue, true) > 0;
  p.saveAtShutdown(tokensDue);
}

}  // namespace qeth::app
