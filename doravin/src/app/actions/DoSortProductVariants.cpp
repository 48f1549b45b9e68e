#include "app/actions/DoSortProductVariants.h"

#include <vector>

#include "app/actions/Util.h"
#include "app/actions/detail/ListEntities.h"
#include "app/actions/detail/ProductSortKey.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductVariant.h"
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

  // One read per variant: the keys are taken from component values that this run holds, so
  // changes the main thread makes meanwhile cannot make a pair compare differently mid-sort.
  // A variant gone (or without ProductVariant) by the time it is read gets no position.
  const std::vector<fyrne::EntityId> children = detail::childrenWith<model::ProductVariant>(storage, root);
  std::vector<fyrne::ComponentData<model::ProductVariant>> held;
  std::vector<detail::PlacedKey<detail::ProductSortKey>> keys;
  held.reserve(children.size());
  keys.reserve(children.size());
  for (const fyrne::EntityId entity : children) {
    if (auto variant = storage.get<model::ProductVariant>(entity); variant && variant->value() != nullptr) {
      keys.push_back({detail::ProductSortKey::of(*variant->value(), entity), detail::readSortPosition(storage, entity)});
      held.push_back(std::move(*variant));
    }
  }
  detail::sortAndPlace(storage, keys, detail::ProductOrder(sortBy, sortOrder));
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
