/*
 * Builds the user's catalog under the data root from the catalogs already synced under the
 * partners. `collectOffers` picks one partner entry per variant, the main loop copies its records
 * to the root, and a sweep then drops what is no longer offered. Local products are handled next:
 * they get their embedded record where none exists, or, if imported and the app is online, are
 * confirmed against the cloud. The offers must be complete before the sweep, because it destroys
 * or strips whatever they lack; that is why one unsynced partner fails the run.
 */
#include "app/actions/catalog/DoSyncUserCatalog.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/CatalogSync.h"
#include "app/actions/detail/ReadComponent.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductVariant.h"
#include "cloud/actions/ApiGetProductVariantsById.h"
#include "cloud/actions/SyncedChildren.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/SyncedTag.h"
#include "common/Version.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseMap.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {
namespace {

using model::AvailableProductVariantVersion;
using model::CatalogSyncState;
using model::LocalProductVariant;

// The partner catalog entry that offers the newest version of a variant.
struct Offer {
  // The entity in the partner's catalog, not its copy under the root. Only the id is kept, so the
  // records are read again when the offer is applied.
  fyrne::EntityId entry;
  std::string version;
};

// Wraps a text as a fatal internal error. Callers return it at once, which leaves the sync state
// without its completion.
fyrne::Error storageFailure(std::string_view text) {
  return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kFatal, text)));
}

template <typename T>
bool has(const fyrne::Storage& storage, fyrne::EntityId entity) {
  return storage.has(entity, fyrne::typeInfo<T>().id);
}

void writeProgress(fyrne::Storage& storage, fyrne::EntityId root, long long counter) {
  (void)storage.patch<CatalogSyncState>(root, [&](CatalogSyncState& s) {
    // The share is taken from the total stored in the same record, so the total must be written
    // before the first call.
    s.processedItemCount = static_cast<int>(counter);
    s.progress = detail::syncFraction(counter, s.totalItemCount);
  });
}

// The newest offer of every variant among the catalogs of the partners the user has an account
// at, in the order first met; fails with "Partner not synchronized" while one of those catalogs
// has not completed a sync.
fyrne::Result<fyrne::DenseMap<long long, Offer>> collectOffers(const fyrne::Storage& storage, fyrne::EntityId root) {
  fyrne::DenseMap<long long, Offer> offers;
  for (const fyrne::EntityHandle& partner : storage.view<cloud::model::Partner>(root)) {
    // Skipped before the completeness check, so a partner the user has no account at cannot fail
    // the run by being unsynced.
    if (!has<cloud::model::PartnerUserAssociation>(storage, partner.entity())) {
      continue;
    }
    const fyrne::Result<bool> complete = storage.getField<&CatalogSyncState::isComplete>(partner.entity());
    // A partner without any sync state is treated like one whose sync has not finished.
    if (!complete || !*complete) {
      return fyrne::Error(kPartnerNotSynchronized);
    }
    for (const fyrne::EntityHandle& entry : storage.view<AvailableProductVariantVersion>(partner.entity())) {
      const std::optional<AvailableProductVariantVersion> offered =
          detail::readComponent<AvailableProductVariantVersion>(storage, entry.entity());
      if (!offered) {
        continue;
      }
      Offer offer{entry.entity(), offered->version.versionStr};
      // `offer` is passed as an lvalue, so it is still intact for the comparison and the move
      // below.
      auto [it, inserted] = offers.try_emplace(offered->variantId, offer);
      // Equal versions keep the partner walked first.
      if (!inserted && common::isLowerVersion(it->second.version, offer.version)) {
        // Entry and version are replaced together, so the version always describes the entry it is
        // stored with.
        it->second = std::move(offer);
      }
    }
  }
  return offers;
}

}  // namespace

fyrne::Result<fyrne::Nothing> DoSyncUserCatalog::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  // Read once: whether imports are confirmed at the end depends on the status at the start, not on
  // a change during the run.
  const AppStatus status = getAppStatus(context);
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = context.entityId();

  CatalogSyncState fresh;
  fresh.startTime = cloud::actions::syncTime();
  auto syncStateHandleRes = storage.assignOrUpdate(root, fresh);
  FYRNE_ASSERT(syncStateHandleRes, "syncStateHandleRes");

  fyrne::Result<fyrne::DenseMap<long long, Offer>> offers = collectOffers(storage, root);
  // Apart from the sync state, nothing has been written yet, so the existing user catalog stays as
  // it was.
  if (!offers) {
    return offers.error();
  }
  (void)storage.patch<CatalogSyncState>(
      root, [&](CatalogSyncState& s) { s.totalItemCount = static_cast<int>(offers->size()); });
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  long long counter = 0;
  for (const auto& [variantId, offer] : *offers) {
    // The entry was found before the yield and may be gone by now. Giving up here comes before the
    // sweep, so nothing is destroyed because of an incomplete copy.
    const std::optional<model::ProductVariant> variant =
        detail::readComponent<model::ProductVariant>(storage, offer.entry);
    if (!variant) {
      return storageFailure("Storage operation failed: srcVariant not found");
    }
    const std::optional<AvailableProductVariantVersion> version =
        detail::readComponent<AvailableProductVariantVersion>(storage, offer.entry);
    if (!version) {
      return storageFailure("Storage operation failed: srcVersion not found");
    }
    // The target is looked up by the id the version was listed under, so a differing variant
    // record would end up under the wrong product.
    if (variant->variantId != version->variantId) {
      return storageFailure("Storage inconsistency: mismatch of srcVariant/srcVersion variantId");
    }
    // An installed product keeps its own record and only receives the available version.
    fyrne::Result<fyrne::EntityId> target =
        storage.find(root, fyrne::typeInfo<LocalProductVariant>().id, fyrne::Any(variantId));
    // Only newly placed variants are counted here. With 10 offers of which 3 belong to local
    // products, the counter stands at 7 after the loop; local products may add to it further down.
    if (!target) {
      target = detail::placeProductVariant(storage, root, *variant);
      if (!target) {
        return storageFailure("Storage operation failed: mismatch of srcVariant/srcVersion variantId");
      }
      ++counter;
    }
    if (!storage.assignOrUpdate(*target, *version)) {
      return storageFailure("Storage operation failed: could not assign version");
    }
  }

  const fyrne::TimePoint now = cloud::actions::syncTime();
  // Offered entries are stamped. A local product that is no longer offered loses just its
  // available version, since its own data must survive; any other entry is destroyed.
  for (const fyrne::EntityHandle& entity : storage.view<model::ProductVariant>(root)) {
    const fyrne::Result<long long> variantId = storage.getField<&model::ProductVariant::variantId>(entity.entity());
    if (variantId && offers->contains(*variantId)) {
      (void)storage.assignOrUpdate(entity.entity(), cloud::model::SyncedTag{now});
    } else if (has<LocalProductVariant>(storage, entity.entity())) {
      (void)storage.remove(entity.entity(), fyrne::typeInfo<AvailableProductVariantVersion>().id);
    } else {
      (void)storage.destroy(entity.entity());
    }
  }

  // Imported products wait for confirmation, whether or not the import found their catalog
  // entity; the others without a catalog record get their embedded one.
  fyrne::DenseMap<long long, fyrne::Array<long long>> pendingImports;
  // Imports are grouped by partner because the request below takes one partner and a list of
  // variants, so each partner costs one request.
  for (const fyrne::EntityHandle& entity : storage.view<LocalProductVariant>(root)) {
    const std::optional<LocalProductVariant> local =
        detail::readComponent<LocalProductVariant>(storage, entity.entity());
    if (local) {
      if (has<model::ProductImportedTag>(storage, entity.entity())) {
        pendingImports[local->partnerId].push_back(local->variantId);
      } else if (!has<model::ProductVariant>(storage, entity.entity())) {
        (void)storage.assignOrUpdate(entity.entity(), local->variant);
        ++counter;
      }
    }
    (void)context.run(UpdateLocalProductTags{}, entity.entity());
  }
  writeProgress(storage, root, counter);
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  // In any other state the imports keep their tag and wait for a later run.
  if (status == AppStatus::kOnline) {
    for (const auto& [partnerId, variantIds] : pendingImports) {
      auto found = context.run(cloud::actions::ApiGetProductVariantsById{partnerId, variantIds}, root);
      // A failed request leaves that partner's imports tagged and unconfirmed; it does not fail
      // the sync.
      if (!found) {
        continue;
      }
      for (const cloud::model::QvProductVariantDetails& record : found->items) {
        // Looked up again because the product may have been removed while the request ran.
        const fyrne::Result<fyrne::EntityId> entity =
            storage.find(root, fyrne::typeInfo<LocalProductVariant>().id, fyrne::Any(record.id));
        if (!entity) {
          continue;
        }
        if (!has<model::ProductImportedTag>(storage, *entity)) {
          return storageFailure("Storage operation failed: ProductImportedTag is missing");
        }
        if (!has<model::ProductInstalledTag>(storage, *entity)) {
          return storageFailure("Storage operation failed: ProductInstalledTag is missing");
        }
        const model::ProductVariant confirmed = makeProductVariant(record);
        std::optional<LocalProductVariant> local = detail::readComponent<LocalProductVariant>(storage, *entity);
        const cloud::model::QvProductVariantVersion* owned = nullptr;
        for (const cloud::model::QvProductVariantVersion& version : record.productVariantVersions) {
          // The imported version must be among those the cloud returned: with a local version id
          // of 42, a record listing 41 and 42 confirms the import, while one listing only 41 gets
          // it destroyed.
          if (local && version.id == local->versionId) {
            owned = &version;
            break;
          }
        }
        if (owned != nullptr) {
          (void)storage.patch<LocalProductVariant>(*entity, [&](LocalProductVariant& l) {
            l.versionStr = owned->version;
            l.variant = confirmed;
          });
          (void)storage.assignOrUpdate(*entity, confirmed);
          (void)storage.remove(*entity, fyrne::typeInfo<model::ProductImportedTag>().id);
          // `local` has a value here, as `owned` is set only after a match against it. It is the
          // copy read before the patch, which does not touch `isComplete`.
          if (!local->isComplete) {
            return storageFailure("Storage inconsistency: verified imported local product is not complete");
          }
          if (!has<model::ProductInstalledTag>(storage, *entity)) {
            return storageFailure("Storage inconsistency: verified imported local product has no installed tag");
          }
          (void)context.run(VerifyOrRestoreExtractionProtocols{}, *entity);
        } else {
          // The account does not own the imported version.
          (void)storage.destroy(*entity);
        }
        writeProgress(storage, root, counter);
        if (!detail::yieldAndGoOn(context)) {
          return detail::canceled();
        }
        ++counter;
      }
    }
  }

  {
    // The storage itself serves as the lock, and the block limits it to the completion write.
    const std::lock_guard guard(storage);
    const bool completed = storage.patch<CatalogSyncState>(root, [&](CatalogSyncState& s) {
      s.progress = 1.0F;
      s.processedItemCount = static_cast<int>(counter);
      s.isComplete = true;
      s.finishTime = cloud::actions::syncTime();
    });
    // The other progress writes may fail unnoticed, but this one must succeed, or the run would
    // report success with its state left incomplete.
    FYRNE_ASSERT(completed, "completed");
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
