#include "app/actions/catalog/detail/CatalogSync.h"

#include <algorithm>

#include "cloud/actions/SyncedChildren.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions::detail {

fyrne::Error canceled() { return fyrne::Error("Action was canceled"); }

fyrne::Error failureOrCanceled(const fyrne::ActionContext& context, const fyrne::Error& error) {
  return context.shouldRun() ? error : canceled();
}

bool yieldAndGoOn(fyrne::ActionContext& context) { return context.tick() && context.shouldRun(); }

float syncFraction(long long processed, long long total) {
  if (total <= 0) {
    return 0.0F;
  }
  return std::min(static_cast<float>(static_cast<double>(processed) / static_cast<double>(total)), 0.99F);
}

fyrne::Result<fyrne::EntityId> placeProductVariant(fyrne::Storage& storage, fyrne::EntityId parent,
                                                   const model::ProductVariant& variant) {
  return cloud::actions::assignByKey(storage, parent, variant, variant.variantId);
}

}  // namespace qeth::app::actions::detail
