/*
 * Carries the product and asset lists from a sync request to a sorted and filtered view. A request
 * queues a sync action and marks its entity pending, onActionStarted marks it active, and the
 * matching finish handler records how it ended. Partner catalogs sync one by one, and each success
 * queues a merge into the user catalog on the data root, so the root's phase depends on its
 * partners' phases as well as on its own merge. Between syncs, refreshLists turns the changes seen
 * by the observers into sort and filter actions.
 */
#include "app/AppControllerPimpl.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app/actions/Util.h"
#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/catalog/FilterProductAssets.h"
#include "app/actions/catalog/FilterProductVariants.h"
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/data/SavePartnerData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/BackendError.h"
#include "common/model/NetworkError.h"

namespace qeth::app {

namespace {

using common::model::BackendError;
using common::model::NetworkError;

// Works for both the catalog and the asset phase, since each has these two values. Only a
// NetworkError payload gives kNetworkError; a BackendError, like any other payload, gives
// kUnknownError.
template <typename Phase>
Phase failurePhase(const fyrne::Error& error) {
  return error.payload().tryGet<NetworkError>() != nullptr ? Phase::kNetworkError : Phase::kUnknownError;
}

}  // namespace

// Leaves at most one request error on the entity, that of the latest failure. Both kinds are
// removed first, so a NetworkError cannot stay beside a newer BackendError. A null error clears
// them, and so does an error whose payload is of neither kind.
void AppController::Pimpl::keepRequestFailure(EntityId entity, const fyrne::Error* error) const {
  removeTag<NetworkError>(entity);
  removeTag<BackendError>(entity);
  if (error != nullptr && (error->payload().is<NetworkError>() || error->payload().is<BackendError>())) {
    (void)storage().assignOrUpdate(entity, fyrne::ComponentData<>(error->payload()));
  }
}

// True while at least one partner is queued or running. A partner without a CatalogSyncState does
// not count, and with no partners the answer is false.
bool AppController::Pimpl::partnerSyncOutstanding(EntityId entity) const {
  return std::ranges::any_of(partnersOf(entity), [this](EntityId partner) {
    const auto phase = storage().getField<&model::CatalogSyncState::phase>(partner);
    return phase && (*phase == CatalogSyncPhase::kPending || *phase == CatalogSyncPhase::kActive);
  });
}

// Returns the phase of the first failed partner in the order of partnersOf, so with several
// failures the later ones are not looked at. A cancelled sync is not a failure here.
std::optional<CatalogSyncPhase> AppController::Pimpl::partnerFailure(EntityId entity) const {
  for (const EntityId partner : partnersOf(entity)) {
    const auto phase = storage().getField<&model::CatalogSyncState::phase>(partner);
    if (phase && (*phase == CatalogSyncPhase::kNetworkError || *phase == CatalogSyncPhase::kUnknownError)) {
      return *phase;
    }
  }
  return std::nullopt;
}

void AppController::Pimpl::syncCatalog(fyrne::ActionContext& context) {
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
  // A singleton that is not a partner stands for the user's whole catalog. Its request fans out:
  // with two partners, this method runs again for each of them and queues two partner syncs, then
  // the merge is queued for the entity itself. A merge that gets ahead of a partner is dealt with
  // in onSyncUserCatalogFinished.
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
  // Only a partner with a PartnerUserAssociation is forced to update; the flag also ends up as the
  // "forced" label of the telemetry counter.
  sync.forceUpdate = has<cloud::model::PartnerUserAssociation>(entity);
  // The phase changes only if replace() gave back an action; otherwise the entity keeps the phase
  // it had.
  if (auto started = replace(kAppQueue, Any(sync), entity)) {
    logger->trace("Created new DoSyncPartnerCatalog action in account queue, prioritizing it");
    started->prioritize(false);
    model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kPending);
  }
}

void AppController::Pimpl::syncProductAssets(const fyrne::ActionContext& context, const actions::SyncProductAssets& action) {
  logger->debug("AppAction: SyncProductAssets");
  const EntityId entity = context.entityId();
  // Assets are synced only on an existing singleton entity, so the zero id, a deleted entity and
  // an ordinary one are all refused before anything is queued.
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

// Moves the phase from pending to active once the queue really begins the action. Actions of other
// types pass through without effect.
void AppController::Pimpl::onActionStarted(Pimpl& p, const Any& action, const fyrne::ActionContext& context) {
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

// Sorts before it filters, the same order that refreshLists keeps.
void AppController::Pimpl::sortAndFilter(EntityId entity) const {
  runOn(Any(actions::SortProductVariants{}), entity);
  runOn(Any(actions::FilterProductVariants{}), entity);
}

void AppController::Pimpl::onSyncPartnerCatalogFinished(const Any& action, EntityId entity, const fyrne::Result<Any>& outcome,
                                                        bool cancelled) {
  // Cancelling is neither success nor failure: an earlier request error and the RequireSyncTag
  // stay, and no merge is queued.
  if (cancelled) {
    model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kCancelled);
    return;
  }
  if (!outcome) {
    logger->warn("Sync partner catalog failed: {}", outcome.error().message());
    keepRequestFailure(entity, &outcome.error());
    // Has to come before partnerSyncOutstanding is asked below. With its phase still active, this
    // partner would count as outstanding itself, and the last partner to fail would never pass its
    // failure on to the data root.
    model::setCatalogSyncPhase(&storage(), entity, failurePhase<CatalogSyncPhase>(outcome.error()));
    // The user catalog misses this partner's products: once no partner sync is left it fails
    // with them (a merge still queued keeps the failure, see onSyncUserCatalogFinished), so a
    // Refresh of the user's list says that it failed, and why.
    keepRequestFailure(dataRoot(), &outcome.error());
    // Say partner A fails while B is still active: the root keeps A's error, but its phase is left
    // alone. If B then succeeds, its merge finds A through partnerFailure and ends in A's failure
    // phase; if B fails too, the root's phase is set here from B's error.
    if (!partnerSyncOutstanding(dataRoot())) {
      userCatalogWaits = false;
      model::setCatalogSyncPhase(&storage(), dataRoot(), failurePhase<CatalogSyncPhase>(outcome.error()));
    }
    // The tag is removed by the first sync that succeeds, so a failure changes the application's
    // status only while the partner still needs that sync. Later failures show in the phase and
    // the kept error alone.
    if (has<model::RequireSyncTag>(entity)) {
      handleActionError("syncPartnerCatalog", outcome.error());
    }
    return;
  }
  logger->info("Sync partner catalog finished on {}", static_cast<std::uint32_t>(entity));
  keepRequestFailure(entity, nullptr);
  model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kComplete);
  removeTag<model::RequireSyncTag>(entity);
  // The partner may be connected already from an earlier sync, so it is disconnected first and
  // ends up with a single connection however often it syncs.
  treeSelectionObserver.disconnectEntity(entity);
  treeSelectionObserver.connect(entity, typeInfo<model::TreeViewNodeSelectedTag>().id, fyrne::FieldId{0},
                                ObserverScope::kChildren);
  sortAndFilter(entity);
  // Each partner that succeeds asks for a new merge. This is also what reruns a merge that had
  // stopped because this partner was not synchronized yet.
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

void AppController::Pimpl::onSyncUserCatalogFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
  if (cancelled) {
    logger->trace("Sync user catalog cancelled");
    model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kCancelled);
    return;
  }
  if (!outcome) {
    // The merge ran ahead of a partner's sync that has not ended: it runs again when that sync
    // ends, so it is no failure, and the catalog's sync stays pending.
    if (outcome.error().is(actions::kPartnerNotSynchronized) && partnerSyncOutstanding(entity)) {
      // For example, A has finished and its merge runs while B is still pending: the merge fails
      // with kPartnerNotSynchronized, the root goes back to pending, and the end of B's sync
      // settles it.
      logger->debug("Sync user catalog waits for the partner catalogs");
      userCatalogWaits = true;
      model::setCatalogSyncPhase(&storage(), entity, CatalogSyncPhase::kPending);
      return;
    }
    userCatalogWaits = false;
    logger->warn("Sync user catalog failed: {}", outcome.error().message());
    keepRequestFailure(entity, &outcome.error());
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
  const std::optional<CatalogSyncPhase> failure = partnerFailure(entity);
  // When a partner has failed, the error that its handler stored on the root is kept, so that the
  // phase set below and the stored error still belong together.
  if (!failure) {
    keepRequestFailure(entity, nullptr);
  }
  model::setCatalogSyncPhase(&storage(), entity, failure.value_or(CatalogSyncPhase::kComplete));
  // Removed even when a partner's failure is shown, because the merge itself succeeded.
  removeTag<model::RequireSyncTag>(entity);
  sortAndFilter(entity);
  // Saves the merged catalog right away instead of leaving it to the periodic save. Neither action
  // is tied to an entity, hence the zero id.
  runOn(Any(actions::SaveUserData{}), EntityId{0});
  runOn(Any(actions::SavePartnerData{}), EntityId{0});
  if (telemetry != nullptr) {
    telemetry->addCounter("syncUserCatalog_total", 1.0);
  }
}

// Unlike the catalog handlers, this one records a failure in the phase alone: no request error is
// stored and the application's status is not touched.
void AppController::Pimpl::onSyncProductAssetsFinished(const Any&, EntityId entity, const fyrne::Result<Any>& outcome, bool cancelled) {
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
  // The asset observers follow one entity at a time, the one synced last. Dropping all the old
  // connections keeps changes to an earlier entity's list from starting sorts and filters.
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

// Connects single fields rather than the whole list view state, so that a changed sort order leads
// to a sort and a changed text filter to a filter, not both. The scope takes in the root and its
// children, since each can have a list of its own.
void AppController::Pimpl::connectListObservers(EntityId root) {
  const auto fieldOf = [](const fyrne::TypeInfo& type, std::string_view name) { return type.getField(name).id; };
  const fyrne::TypeInfo& listView = typeInfo<model::ProductListViewState>();
  productSortObserver.connect(root, listView.id, fieldOf(listView, "sortBy"), ObserverScope::kSelfAndChildren);
  productSortObserver.connect(root, listView.id, fieldOf(listView, "sortOrder"), ObserverScope::kSelfAndChildren);
  productFilterObserver.connect(root, listView.id, fieldOf(listView, "textFilter"), ObserverScope::kSelfAndChildren);
  productFilterObserver.connect(root, listView.id, fieldOf(listView, "availability"),
                                ObserverScope::kSelfAndChildren);
  treeSelectionObserver.connect(root, typeInfo<model::TreeViewNodeSelectedTag>().id, fyrne::FieldId{0},
                                ObserverScope::kChildren);
  for (const fyrne::TypeId type : {typeInfo<model::AvailableProductVariantVersion>().id,
                                   typeInfo<model::ProductInstalledTag>().id,
                                   typeInfo<model::ProductUpdateAvailableTag>().id}) {
    productStateObserver.connect(root, type, fyrne::FieldId{0}, ObserverScope::kChildren);
  }
}

// Runs once per tick while the status is offline or online. Sorting comes before filtering for
// products and assets alike, so a frame in which both changed filters the list in its new order.
void AppController::Pimpl::refreshLists() {
  runForChanges(productSortObserver, Any(actions::SortProductVariants{}));
  runForChanges(productFilterObserver, Any(actions::FilterProductVariants{}));
  treeSelectionObserver.flush();
  for (const EntityId entity : treeSelectionObserver.updated()) {
    // Zero stands for "nothing to filter": it remains when the node has no parent, and it is put
    // back when the parent is not a partner.
    EntityId parent{0};
    {
      // Held over both calls, so that the parent cannot change or lose its Partner component
      // between them. The block ends before runOn, so the filter is not started under this lock.
      const std::lock_guard lock(storage());
      parent = storage().getParent(entity);
      if (parent != EntityId{0} && !storage().has(parent, typeInfo<cloud::model::Partner>().id)) {
        parent = EntityId{0};
      }
    }
    if (parent != EntityId{0}) {
      runOn(Any(actions::FilterProductVariants{}), parent);
    }
  }
  productStateObserver.flush();
  // However many products changed their version, installed or update state, the root's list is
  // filtered once per call.
  if (!productStateObserver.updated().empty()) {
    runOn(Any(actions::FilterProductVariants{}), dataRoot());
  }
  runForChanges(assetSortObserver, Any(actions::SortProductAssets{}));
  runForChanges(assetFilterObserver, Any(actions::FilterProductAssets{}));
}

}  // namespace qeth::app
