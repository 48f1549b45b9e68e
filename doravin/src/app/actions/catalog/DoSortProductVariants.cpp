#include "app/actions/catalog/DoSortProductVariants.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/ProductSortKey.h"
#include "app/actions/detail/ListEntities.h"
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

  // One read per variant, in one pass: the keys point to copies of the names this run owns, so
  // changes the main thread makes meanwhile cannot make a pair compare differently mid-sort.
  // A variant gone (or without ProductVariant) when the pass reads the list gets no position.
  // A long list is read in parts at the same time, each into keys and copies of its own; the
  // parts' keys in part order are the keys in list order.
  const std::array<fyrne::TypeId, 2> reads = {fyrne::typeInfo<model::ProductVariant>().id,
                                              fyrne::typeInfo<common::model::SortPosition>().id};
  struct alignas(64) Part {
    detail::TextArena names;
    std::vector<detail::PlacedKey<detail::ProductSortKey>> keys;
  };
  std::array<Part, fyrne::Storage::kMaxVisitParts> parts;
  storage.forEachChildInParts(
      root, reads[0], reads, parts.size(),
      [&parts](std::size_t index, fyrne::EntityId entity, const fyrne::ComponentData<>* const* components) {
        if (const auto* variant = detail::valueOf<model::ProductVariant>(components[0])) {
          Part& part = parts[index];
          detail::ProductSortKey key = detail::ProductSortKey::of(*variant, entity);
          key.productName = part.names.copy(key.productName);
          for (std::optional<std::string_view>* text : {&key.variantName, &key.brandName}) {
            if (*text) {
              **text = part.names.copy(**text);
            }
          }
          part.keys.push_back({key, detail::sortPositionOf(components[1])});
        }
      });
  std::vector<detail::PlacedKey<detail::ProductSortKey>> keys = std::move(parts[0].keys);
  for (std::size_t index = 1; index < parts.size(); ++index) {
    keys.insert(keys.end(), parts[index].keys.begin(), parts[index].keys.end());
  }
  detail::sortAndPlace(storage, keys, detail::ProductOrder(sortBy, sortOrder));
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
