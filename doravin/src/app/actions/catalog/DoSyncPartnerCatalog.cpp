/*
 * Mirrors the variants the cloud lists for one partner as children of that partner's entity. A run
 * resets the partner's sync state, syncs the product groups, asks for the total, then fetches page
 * after page and hands each variant to `upsertVariant`, which collects the listed ids in `seen`.
 * After the last page, entries whose id is not in `seen` are destroyed and the state is marked
 * complete. A failure or cancel returns before that sweep, so entries already written stay and
 * none are removed on the strength of a partial list.
 */
#include "app/actions/catalog/DoSyncPartnerCatalog.h"

#include <chrono>
#include <optional>
#include <utility>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/CatalogSync.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductVariant.h"
#include "cloud/actions/ApiGetProductVariantsPaginated.h"
#include "cloud/actions/ApiSyncProductGroups.h"
#include "cloud/actions/SyncedChildren.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/SyncedTag.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {
namespace {

using cloud::model::QvProductVariantDetails;
using cloud::model::QvProductVariantVersion;
using model::CatalogSyncState;

// Used for the request and for the page count below; the two must agree, or the loop would stop
// early or ask for pages past the end.
constexpr int kPageSize = 256;
constexpr auto kFreshFor = std::chrono::hours(24);

// Whether the partner's catalog was synced completely within the last day and still has as
// many entries as that run counted.
bool isFresh(const fyrne::Storage& storage, fyrne::EntityId partner) {
  auto state = storage.get<CatalogSyncState>(partner);
  if (!state || state->value() == nullptr) {
    return false;
  }
  const CatalogSyncState& s = *state->value();
  const auto entries = storage.count(partner, fyrne::typeInfo<model::ProductVariant>().id);
  // The sign is checked before the cast, because a negative total would turn into a huge unsigned
  // number. The count check notices entries added or lost since the run: a total of 500 with 499
  // entries present is not fresh, however recent the finish.
  return s.isComplete && s.finishTime > cloud::actions::syncTime() - kFreshFor && s.totalItemCount >= 0 &&
         static_cast<unsigned long long>(s.totalItemCount) == entries;
}

// Mirrors one variant of the page under the partner; its id goes into `seen` unless the cloud
// lists it without versions.
void upsertVariant(fyrne::Storage& storage, fyrne::EntityId partner, long long partnerId,
                   const QvProductVariantDetails& variant, fyrne::DenseSet<long long>& seen) {
  // As the id is not noted in `seen`, an entry left by an earlier sync is destroyed at the end of
  // the run.
  if (variant.productVariantVersions.empty()) {
    return;
  }
  const model::ProductVariant record = makeProductVariant(variant);
  std::optional<QvProductVariantVersion> accessible;
  fyrne::Array<long long> browsable;
  for (const QvProductVariantVersion& version : variant.productVariantVersions) {
    // The first accessible version in the cloud's order wins; version numbers are not compared.
    if (!accessible && version.hasAccess) {
      accessible = version;
    }
    // A version without an asset count is treated as having none and is not browsable.
    if (version.totalAssets.value_or(0) > 0) {
      browsable.push_back(version.id);
    }
  }
  const std::optional<model::AvailableProductVariantVersion> available =
      makeAvailableProductVariantVersion(partnerId, variant, accessible);
  // Noted before the entry is placed, so that a failure to place it does not make the final sweep
  // destroy an entry from an earlier sync.
  seen.insert(record.variantId);

  fyrne::Result<fyrne::EntityId> placed = detail::placeProductVariant(storage, partner, record);
  if (!placed) {
    return;
  }
  const fyrne::EntityId entry = *placed;
  (void)storage.assignOrUpdate(entry, model::ProductGroupAssociation{record.variantId, variant.productGroupIds});
  // The entry may stem from an earlier sync, so each optional component is either written or
  // removed. Without the removal, a version the user can no longer access would still be offered.
  if (available) {
    (void)storage.assignOrUpdate(entry, *available);
  } else {
    (void)storage.remove(entry, fyrne::typeInfo<model::AvailableProductVariantVersion>().id);
  }
  // An empty address counts as no address.
  if (variant.purchaseUrl && !variant.purchaseUrl->empty()) {
    (void)storage.assignOrUpdate(entry, model::ProductPartnerUrl{*variant.purchaseUrl});
  } else {
    (void)storage.remove(entry, fyrne::typeInfo<model::ProductPartnerUrl>().id);
  }
  if (browsable.empty()) {
    (void)storage.remove(entry, fyrne::typeInfo<model::BrowsableProductVariantVersions>().id);
  } else {
    (void)storage.assignOrUpdate(entry, model::BrowsableProductVariantVersions{record.variantId, std::move(browsable)});
  }
}

}  // namespace

fyrne::Result<fyrne::Nothing> DoSyncPartnerCatalog::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kPartner); !gate) {
    return gate.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId partner = context.entityId();
  const fyrne::Result<long long> readId = storage.getField<&cloud::model::Partner::id>(partner);
  const long long partnerId = readId ? *readId : 0;
  // A record without an id (or one gone meanwhile) is refused as the gate refuses a missing one.
  if (partnerId == 0) {
    return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, "Partner not found")));
  }

  // Without a user association there is nothing to sync, which counts as success, not as an error.
  // A forced run skips this check as well as the one for freshness.
  if (!forceUpdate) {
    if (!storage.has(partner, fyrne::typeInfo<cloud::model::PartnerUserAssociation>().id) ||
        isFresh(storage, partner)) {
      return fyrne::Nothing{};
    }
  }

  // Replaces the previous run's record before the first request, so a run that ends early is not
  // judged by the old finish time and counts.
  CatalogSyncState fresh;
  fresh.startTime = cloud::actions::syncTime();
  auto syncStateHandleRes = storage.assignOrUpdate(partner, fresh);
  FYRNE_ASSERT(syncStateHandleRes, "syncStateHandleRes");
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  if (auto groups = context.run(cloud::actions::ApiSyncProductGroups{}, partner); !groups) {
    return detail::failureOrCanceled(context, groups.error());
  }
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  // A page of no items tells the total, which fixes the number of pages of this run.
  auto first = context.run(cloud::actions::ApiGetProductVariantsPaginated{0, 0}, partner);
  if (!first) {
    return detail::failureOrCanceled(context, first.error());
  }
  const int totalCount = first->totalCount;
  (void)storage.patch<CatalogSyncState>(partner, [&](CatalogSyncState& s) { s.totalItemCount = totalCount; });
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  fyrne::DenseSet<long long> seen;
  long long processed = 0;
  // Rounds up: 600 items give (600 + 255) / 256 = 3 pages, and 512 give exactly 2. A total of zero
  // gives no pages, so `seen` stays empty and the sweep clears the partner's catalog.
  const int pageCount = totalCount > 0 ? (totalCount + kPageSize - 1) / kPageSize : 0;
  for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
    auto page = context.run(cloud::actions::ApiGetProductVariantsPaginated{kPageSize, pageIndex}, partner);
    if (!page) {
      return detail::failureOrCanceled(context, page.error());
    }
    for (const QvProductVariantDetails& variant : page->items) {
      upsertVariant(storage, partner, partnerId, variant, seen);
    }
    // Counts all items received, including those `upsertVariant` skipped, because the total is the
    // cloud's count too.
    processed += static_cast<long long>(page->items.size());
    const float fraction = detail::syncFraction(processed, totalCount);
    context.setProgressFraction(fraction);
    (void)storage.patch<CatalogSyncState>(partner, [&](CatalogSyncState& s) {
      s.processedItemCount = static_cast<int>(processed);
      s.progress = fraction;
    });
    if (!detail::yieldAndGoOn(context)) {
      return detail::canceled();
    }
  }

  // One time for the whole run, so the tags of the surviving entries equal the finish time in the
  // sync state.
  const fyrne::TimePoint now = cloud::actions::syncTime();
  for (const fyrne::EntityHandle& entry : storage.view<model::ProductVariant>(partner)) {
    auto variantId = storage.getField<&model::ProductVariant::variantId>(entry.entity());
    // An entry whose id cannot be read is destroyed like an unlisted one.
    if (variantId && seen.contains(*variantId)) {
      (void)storage.assignOrUpdate(entry.entity(), cloud::model::SyncedTag{now});
    } else {
      (void)storage.destroy(entry.entity());
    }
  }
  (void)storage.patch<CatalogSyncState>(partner, [&](CatalogSyncState& s) {
    // Written after the sweep, since `isFresh` compares the total with the entries left under the
    // partner, and `DoSyncUserCatalog` relies on `isComplete` before it reads them.
    s.progress = 1.0F;
    s.isComplete = true;
    s.finishTime = now;
  });
  return fyrne::Nothing{};
}

void DoSyncPartnerCatalog::bindFields(fyrne::TypeBuilder<DoSyncPartnerCatalog>& t) {
  t.bindField<&DoSyncPartnerCatalog::forceUpdate>("forceUpdate", fyrne::FieldOptions::kTransient);
}

}  // namespace qeth::app::actions
