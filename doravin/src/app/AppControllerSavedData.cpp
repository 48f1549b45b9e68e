#include "app/AppControllerPimpl.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>
#include <vector>

#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/DoSaveUserTokens.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/model/AppData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/PrivacySettings.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "common/model/InternalError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/TimePoint.h"

namespace qeth::app {

namespace {

using common::model::InternalError;
using common::model::VersionMismatchError;

}  // namespace

void AppController::Pimpl::loadSavedData(EntityId root) {
  (void)storage().assignOrUpdate(root, model::AppData{});

  fyrne::Result<Any> loaded = runner().run(Any(actions::LoadAppData{}), root);
  bool startAfresh = false;
  if (loaded) {
    FYRNE_ASSERT(storage().has(root, typeInfo<model::AppData>().id), "m_ctx.storage->has<model::AppData>(rootEnt)");
    logger->trace("Successfully loaded app data");
    tagLoadedProducts(root);
  } else if (const auto* mismatch = loaded.error().payload().tryGet<VersionMismatchError>()) {
    logger->warn("Failed to load app data due to version mismatch error: version of saved data is {}",
                 mismatch->requiredVersion);
    setStatus(AppStatus::kUpdateRequired);
  } else if (const auto* internal = loaded.error().payload().tryGet<InternalError>()) {
    // An information (a first start has no data yet) is no failure.
    const bool failed = internal->severity > fyrne::LogLevel::kInfo;
    fyrne::log(logger, internal->severity,
               fmt::format("{}: {}", failed ? "Failed to load app data" : "Starting afresh", internal->details));
    startAfresh = true;
  } else {
    logger->warn("Failed to load app data - starting with initial state");
    startAfresh = true;
  }
  if (startAfresh) {
    (void)storage().assignOrUpdate(root, model::RequireDataImportTag{});
    if (!storage().has(root, typeInfo<model::RequireSyncTag>().id)) {
      (void)storage().assignOrUpdate(root, model::RequireSyncTag{});
    }
  }

  if (!storage().has(root, typeInfo<model::PrivacySettings>().id)) {
    (void)storage().assignOrUpdate(root, model::PrivacySettings{true, false});
  }
}

void AppController::Pimpl::tagLoadedProducts(EntityId root) {
  // The installations are known from the first frame on, in every tab, not only once the first
  // sync has merged the catalog.
  std::vector<EntityId> products;
  for (const fyrne::EntityHandle& product : storage().view<model::LocalProductVariant>(root)) {
    products.push_back(product.entity());
  }
  for (const EntityId product : products) {
    actions::updateLocalProductTags(storage(), product);
  }
}

void AppController::Pimpl::saveUserData() {
  logger->trace("AppAction: SaveUserData");
  // The save queued here writes the tokens stored so far.
  authObserver.flush();
  auto userSaveAct = replace(kAppQueue, Any(actions::DoSaveUserData{}), EntityId{0});
  FYRNE_ASSERT(userSaveAct.has_value(), "userSaveAct");
  userSaveAct->prioritize(false);
  // The save stamps only the written copy; the live record learns the time here, so the
  // status bar shows the last save of this run. The handle is kept: only a live handle hears.
  userSave.emplace(std::move(*userSaveAct));
  userSave->setResultCallback([life = lifeline](const fyrne::Result<Any>& outcome) {
    if (life->owner != nullptr && outcome) {
      life->owner->noteUserDataSaved();
    }
  });
  lastUserDataSave = clock();
}

void AppController::Pimpl::noteUserDataSaved() {
  const fyrne::TimePoint now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  (void)storage().setField(dataRoot(), typeInfo<model::AppData>().getField("userSavedAt"), Any(now));
}

void AppController::Pimpl::saveRenewedTokens() {
  authObserver.flush();
  if (!authObserver.updated().empty()) {
    saveTokens();
  }
}

void AppController::Pimpl::saveTokens() {
  // At once and in every status, start-up included, where the whole user data waits for the
  // sign-in and sync to end; on a worker, as reading and writing the file takes a frame's time
  // and more with a large catalog.
  if (tokenSave && tokenSave->isPending() && !tokenSave->isRunning()) {
    return;
  }
  auto started = start(kTokenQueue, Any(actions::DoSaveUserTokens{}), EntityId{0});
  FYRNE_ASSERT(started.has_value(), "tokenSave");
  tokenSave.emplace(std::move(*started));
  // Without a saved file to take them, the whole user data is saved where the status allows it.
  tokenSave->setResultCallback([life = lifeline](const fyrne::Result<Any>& outcome) {
    if (life->owner != nullptr && !outcome) {
      life->owner->logger->debug("Tokens not written into the saved user data: {}", outcome.error());
      life->owner->runOn(Any(actions::SaveUserData{}), EntityId{0});
    }
  });
}

void AppController::Pimpl::saveWhenDue() {
  if (clock() - lastUserDataSave > kUserDataSaveInterval) {
    runOn(Any(actions::SaveUserData{}), EntityId{0});
  }
  // The main loop sleeps while nothing happens: it wakes for the next save.
  fyrne::LoopSchedule::main().requestPassIn(lastUserDataSave + kUserDataSaveInterval - clock() +
                                          std::chrono::milliseconds(1));
}

void AppController::Pimpl::saveAtShutdown(bool tokensDue) const {
  // The tokens reach the file even where the whole save below fails.
  if (tokensDue) {
    if (auto saved = runner().run(Any(actions::DoSaveUserTokens{}), EntityId{0}); !saved) {
      logger->debug("Tokens not written into the saved user data: {}", saved.error());
    }
  }
  if (auto saved = runner().run(Any(actions::DoSaveUserData{}), EntityId{0})) {
    logger->trace("Saved user data");
  } else {
    logger->warn("Failed to save user data: {}", saved.error());
  }
  if (auto saved = runner().run(Any(actions::DoSavePartnerData{}), EntityId{0})) {
    logger->trace("Saved partner data");
  } else {
    logger->warn("Failed to save partner data: {}", saved.error());
  }
}

}  // namespace qeth::app
