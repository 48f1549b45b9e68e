/*
 * Supports a sync of catalog data: it reports a stopped action as one fixed error, measures
 * progress, and stores product variants as children of a parent entity. Placing a variant looks
 * for an existing child by its variant id first, so repeated placements update that child.
 */
#include "app/actions/detail/CatalogSync.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions::detail {

fyrne::Error canceled() { return fyrne::Error("Action was canceled"); }

// An error met after the action was told to stop is replaced by the cancellation error.
fyrne::Error failureOrCanceled(const fyrne::ActionContext& context, const fyrne::Error& error) {
  return context.shouldRun() ? error : canceled();
}

bool yieldAndGoOn(fyrne::ActionContext& context) { return context.tick() && context.shouldRun(); }

fyrne::TimePoint syncNow() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

float syncFraction(long long processed, long long total) {
  if (total <= 0) {
    return 0.0F;
  }
  // Capped below 1: 1 of 4 gives 0.25, while 100 of 100 gives 0.99.
  return std::min(static_cast<float>(static_cast<double>(processed) / static_cast<double>(total)), 0.99F);
}

fyrne::Result<fyrne::EntityId> placeProductVariant(fyrne::Storage& storage, fyrne::EntityId parent,
                                                   const model::ProductVariant& variant) {
  // Under the lock, so that two placements of one variant never make two children.
  const std::lock_guard guard(storage);
  fyrne::Result<fyrne::EntityId> child =
      storage.find(parent, fyrne::typeInfo<model::ProductVariant>().id, fyrne::Any(variant.variantId));
  if (!child) {
    // The lookup also fails without a parent, so this is checked before an entity is created.
    if (!storage.contains(parent)) {
      return fyrne::Error("Parent entity not found");
    }
    child = storage.create();
    if (fyrne::Result<fyrne::Nothing> placed = storage.setParent(*child, parent); !placed) {
      // Without this the new entity would stay behind with no parent.
      storage.destroy(*child);
      return placed.error();
    }
  }
  if (auto stored = storage.assignOrUpdate(*child, variant); !stored) {
    return stored.error();
  }
  return child;
}

}  // namespace qeth::app::actions::detail
