/*
 * Connects the facade actions to the work behind them and brings the ends of that work back to the
 * controller. A facade hook calls one of the controller's jobs, runs a Do action through its own
 * context, or queues one with replace, which cancels the earlier one and calls start. Ends arrive
 * on two paths that meet in reportEnd: the runner's finished signal for actions that started, and
 * the cancel callback set by start for those that never did. The list of queued entries ties the
 * second path to its action and entity.
 */
#include "app/AppControllerPimpl.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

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
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/DoSavePartnerData.h"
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
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"

namespace qeth::app {

std::optional<fyrne::AsyncHandle<Any>> AppController::Pimpl::start(std::string_view queue, Any action, EntityId entity) {
  // Entries are pruned here and not in their own callbacks, because those callbacks hold a
  // reference to the entry and erasing it would pull it away under them.
  std::erase_if(queued, [](const Queued& entry) { return entry.ended; });
  const bool reported = hasEndCallback(action.type().id);
  // The runner takes the action by move in the next step, so the copy for a later report must be
  // made first. Types without an end callback need neither a copy nor an entry.
  Any kept = reported ? action : Any{};
  auto started = runner().runAsync(queue, std::move(action), entity);
  if (!started) {
    return std::nullopt;
  }
  if (reported) {
    // The callbacks below capture this reference. It stays valid because a std::list never moves
    // its elements when others are added or erased; a vector could move them.
    Queued& entry = queued.emplace_back(Queued{std::move(kept), fyrne::AsyncHandle<Any>(*started)});
    entry.handle.setStartedCallback([&entry] { entry.started = true; });
    // This only releases the entry for pruning; the report of a normal end comes from the finished
    // signal.
    entry.handle.setResultCallback([&entry](const fyrne::Result<Any>&) { entry.ended = true; });
    // Marked ended only after the report: what the report starts prunes ended entries, and this
    // one's callback is still running.
    entry.handle.setCanceledCallback([this, &entry] {
      // Keeps each end to one report. Cancelled while still queued, the action has started false
      // and is reported here; cancelled while running, it is reported by onActionFinished, and
      // this callback just marks the entry ended.
      if (!entry.started) {
        // An action that never ran has no outcome, so the end callback gets a made-up error
        // together with cancelled set to true.
        reportEnd(entry.action, entry.handle.entity(), fyrne::Error("Action was canceled"), true);
      }
      entry.ended = true;
    });
  }
  return std::move(*started);
}

std::optional<fyrne::AsyncHandle<Any>> AppController::Pimpl::replace(std::string_view queue, Any action, EntityId entity) {
  // The search must come before the new action is queued: it goes by type and entity, so
  // afterwards it could find the new one and cancel that. If the runner then refuses the new
  // action, the old one is cancelled all the same and the caller gets an empty optional.
  if (auto found = runner().findInQueue(queue, action.type().id, entity)) {
    found->cancel(false);
  }
  return start(queue, std::move(action), entity);
}

// The one mapping from a Do action to its end callback. start asks it whether to keep an entry and
// reportEnd uses it to dispatch. A type added here must also join the first list in
// connectActionCallbacks, or its end is reported only when it is cancelled before it starts.
AppController::Pimpl::EndCallback AppController::Pimpl::endCallbackOf(fyrne::TypeId type) {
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
  // Types such as DoSavePartnerData and the sort and filter actions end without a report.
  return nullptr;
}

void AppController::Pimpl::reportEnd(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
  if (const EndCallback callback = endCallbackOf(action.type().id)) {
    (this->*callback)(action, entity, outcome, cancelled);
  }
}

void AppController::Pimpl::onActionFinished(Pimpl& p, const Any& action, const fyrne::ActionContext& context,
                                            const fyrne::Result<Any>& outcome) {
  // Whether the action was cancelled is read from the context, not from the outcome, so an end can
  // count as cancelled whatever the outcome holds.
  p.reportEnd(action, context.entityId(), outcome, !context.shouldRun());
}

// The start hooks and end callbacks go on the runner's per-type signals, which report every start
// and every end of a started action on the main thread, a cancellation while running included.
// An action cancelled before it started is reported by the controller itself, through the handle
// it kept when it queued it.
void AppController::connectActionCallbacks() {
  Pimpl& p = *m_pimpl;
  // Dropping the scoped connections disconnects them, so a second call does not leave two
  // connections per type, which would report each end twice.
  p.connections.clear();
  // The same seven types that endCallbackOf knows.
  for (const fyrne::TypeId type :
       {typeInfo<actions::DoRestoreAppData>().id, typeInfo<actions::DoLoginAndSync>().id,
        typeInfo<actions::DoLogout>().id, typeInfo<actions::DoSwitchToOfflineMode>().id,
        typeInfo<actions::DoSyncPartnerCatalog>().id, typeInfo<actions::DoSyncUserCatalog>().id,
        typeInfo<actions::DoSyncProductAssets>().id}) {
    p.connections.emplace_back(p.runner().onActionFinished(type).connect<&Pimpl::onActionFinished>(p));
  }
  // Only the three sync actions have a start hook; their ends are connected above as well.
  for (const fyrne::TypeId type : {typeInfo<actions::DoSyncPartnerCatalog>().id,
                                   typeInfo<actions::DoSyncUserCatalog>().id,
                                   typeInfo<actions::DoSyncProductAssets>().id}) {
    p.connections.emplace_back(p.runner().onActionStarted(type).connect<&Pimpl::onActionStarted>(p));
  }
}

namespace {

// Registers the hook of the facade action T: `run` with the controller's insides, the run's
// context and the action, as long as the controller lives. The facade run succeeds either way.
template <typename T, typename Owner, typename Run>
void registerFacadeHook(fyrne::ActionRunner& runner, std::shared_ptr<Owner> lifeline, Run run) {
  (void)runner.registerActionHook<T>(
      [lifeline = std::move(lifeline), run](fyrne::ActionContext* context, const T& action) -> fyrne::Result<fyrne::Nothing> {
        // The owner is checked at each run and not at registration, since the controller may have
        // gone in between.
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
  // A reference is enough here: registerFacadeHook takes the pointer by value, so each hook holds
  // its own share of the lifeline.
  const auto& life = p.lifeline;
  registerFacadeHook<actions::Startup>(runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.startup(); });
  registerFacadeHook<actions::ConnectToPartner>(runner, life, [](Pimpl& o, fyrne::ActionContext& context, const auto&) {
    // This Do action runs through the facade's context on the same entity instead of going through
    // start, so no entry is kept for it; its result is dropped. LoginWithPartner works the same
    // way.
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
    // The returned hook outlives this call, so it captures by value. The queue and the name are
    // views of constants and literals, which last as long as the program. Each run passes on a
    // copy of doAction, which leaves the captured one for the next.
    return [queue, name, doAction](Pimpl& o, fyrne::ActionContext& context, const auto&) {
      o.logger->trace("AppAction: {}", name);
      (void)o.replace(queue, doAction, context.entityId());
    };
  };
  // The entity is part of the key: three quick requests for entity 5 leave one sort to finish,
  // while a sort for entity 6 is not disturbed.
  registerFacadeHook<actions::SortProductVariants>(
      runner, life, replaceOn(kListQueue, "SortProductVariants", Any(actions::DoSortProductVariants{})));
  registerFacadeHook<actions::FilterProductVariants>(
      runner, life, replaceOn(kListQueue, "FilterProductVariants", Any(actions::DoFilterProductVariants{})));
  registerFacadeHook<actions::SyncProductAssets>(
      runner, life,
      [](Pimpl& o, fyrne::ActionContext& context, const actions::SyncProductAssets& action) {
        // The one hook here that hands on the facade action itself; the others use at most the
        // context.
        o.syncProductAssets(context, action);
      });
  registerFacadeHook<actions::SortProductAssets>(
      runner, life, replaceOn(kListQueue, "SortProductAssets", Any(actions::DoSortProductAssets{})));
  registerFacadeHook<actions::FilterProductAssets>(
      runner, life, replaceOn(kListQueue, "FilterProductAssets", Any(actions::DoFilterProductAssets{})));
  registerFacadeHook<actions::SaveUserData>(runner, life,
                                            [](Pimpl& o, fyrne::ActionContext&, const auto&) { o.saveUserData(); });
  registerFacadeHook<actions::SavePartnerData>(runner, life, [](Pimpl& o, fyrne::ActionContext&, const auto&) {
    // The save is queued for entity 0 whatever entity the facade ran on, so all requests share one
    // key: asked for on entities 5 and 6, the second replaces the first if that is still queued or
    // running. Being on the app queue, it is also cancelled when handleActionError clears that
    // queue.
    o.logger->trace("AppAction: SavePartnerData");
    (void)o.replace(kAppQueue, Any(actions::DoSavePartnerData{}), EntityId{0});
  });
}

}  // namespace qeth::app
