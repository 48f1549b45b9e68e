#include "app/actions/DoSortProductVariants.h"

#include <array>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/detail/ListEntities.h"
#include "app/actions/detail/ProductSortKey.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductVariant.h"
#include "common/model/SortPosition.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSortProductVariants::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kProductList); !gate) {
    return gate.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = context.entityId();

  if (!storage.has(root, fyrne::typeInfo<model::ProductListViewState>().id)) {
    (void)storage.assignOrUpdate(root, model::ProductListViewState{});
  }
  ProductListSortBy sortBy = ProductListSortBy::kName;
  ListSortOrder sortOrder = ListSortOrder::kDesc;
  if (auto viewState = storage.get<model::ProductListViewState>(root)) {
    sortBy = viewState->value()->sortBy;
    sortOrder = viewState->value()->sortOrder;
  }

  // One read per variant, in one pass: the keys are taken from component values that this run
  // holds, so changes the main thread makes meanwhile cannot make a pair compare differently
  // mid-sort. A variant gone (or without ProductVariant) by the time it is read gets no position.
  const std::array<fyrne::TypeId, 2> reads = {fyrne::typeInfo<model::ProductVariant>().id,
                                              fyrne::typeInfo<common::model::SortPosition>().id};
  std::vector<fyrne::ComponentData<>> held;
  std::vector<detail::PlacedKey<detail::ProductSortKey>> keys;
  storage.forEachChild(root, reads[0], reads, [&](fyrne::EntityId entity, const fyrne::ComponentData<>* const* components) {
    if (const auto* variant = detail::valueOf<model::ProductVariant>(components[0])) {
      keys.push_back({detail::ProductSortKey::of(*variant, entity), detail::sortPositionOf(components[1])});
      held.push_back(*components[0]);
    }
  });
  detail::sortAndPlace(storage, keys, detail::ProductOrder(sortBy, sortOrder));
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
