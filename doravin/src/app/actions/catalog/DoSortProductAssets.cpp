#include "app/actions/catalog/DoSortProductAssets.h"

#include <string>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/AssetSortKey.h"
#include "app/actions/detail/ListEntities.h"
#include "app/model/AssetListViewState.h"
#include "app/model/ProductAudioAsset.h"
#include "fyrne/ActionContext.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {
fyrne::Result<fyrne::Nothing> DoSortProductAssets::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = context.entityId();

  // Without a view state (or a field of that name) the assets sort by file name, descending.
  const fyrne::FieldInfo* field = nullptr;
  bool ascending = false;
  if (auto viewState = storage.get<model::AssetListViewState>(root)) {
    ascending = viewState->value()->sortOrder == ListSortOrder::kAsc;
    const fyrne::FieldInfo& named = fyrne::TypeDb::instance().findField(viewState->value()->sortBy);
    if (named.isValid()) {
      field = &named;
    }
  }

  // One read per asset: the keys hold their own copies, so changes the main thread makes
  // meanwhile cannot make a pair compare differently mid-sort. An asset gone (or without
  // ProductAudioAsset) by the time it is read gets no position.
  std::vector<detail::PlacedKey<detail::AssetSortKey>> keys;
  for (const fyrne::EntityId entity : detail::childrenWith<model::ProductAudioAsset>(storage, root)) {
    auto asset = storage.get<model::ProductAudioAsset>(entity);
    if (!asset || asset->value() == nullptr) {
      continue;
    }
    fyrne::Any value;
    if (field != nullptr) {
      if (fyrne::Result<fyrne::Any> read = storage.getField(entity, *field)) {
        value = std::move(*read);
      }
    }
    keys.push_back({detail::AssetSortKey::of(std::move(value), asset->value()->fileName, entity),
                    detail::readSortPosition(storage, entity)});
  }
  detail::sortAndPlace(storage, keys, detail::AssetOrder(ascending));
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
