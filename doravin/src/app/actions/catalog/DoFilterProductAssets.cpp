#include "app/actions/catalog/DoFilterProductAssets.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/TextFilter.h"
#include "app/actions/detail/ListEntities.h"
#include "app/model/AssetIncludedByFiltersTag.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/ProductAudioAsset.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/audio/AudioFileMetaData.h"

namespace qeth::app::actions {
namespace {

// The most assets a run tags; the asset table shows no more.
constexpr int kMaxIncludedAssets = 1000;

// The text a filter searches for an asset: the file name, and with metadata its name and
// description ("{}" standing for a missing description), joined by blanks.
std::string searchTextOf(const fyrne::Storage& storage, fyrne::EntityId entity, const model::ProductAudioAsset& asset) {
  const auto metaData = storage.get<fyrne::audio::AudioFileMetaData>(entity);
  if (!metaData || metaData->value() == nullptr) {
    return asset.fileName;
  }
  const fyrne::audio::AudioFileMetaData& meta = *metaData->value();
  return fmt::format("{} {} {}", asset.fileName, meta.name, meta.description ? *meta.description : "{}");
}

}  // namespace

fyrne::Result<fyrne::Nothing> DoFilterProductAssets::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = context.entityId();

  std::string filterText;
  if (auto viewState = storage.get<model::AssetListViewState>(root)) {
    filterText = viewState->value()->textFilter;
  }
  const detail::TextFilter text(filterText);
  const fyrne::TypeId tag = fyrne::typeInfo<model::AssetIncludedByFiltersTag>().id;

  const std::vector<fyrne::EntityId> assets = detail::childrenWith<model::ProductAudioAsset>(storage, root);
  model::AssetListFilterState state;
  state.totalItemCount = static_cast<int>(assets.size());
  for (const fyrne::EntityId entity : assets) {
    bool included = false;
    if (state.filteredItemCount < kMaxIncludedAssets) {
      const auto asset = storage.get<model::ProductAudioAsset>(entity);
      included = asset && asset->value() != nullptr && text.passes({searchTextOf(storage, entity, *asset->value())});
    }
    // Written only where the tag changes, so an unchanged result signals nothing.
    const bool tagged = storage.has(entity, tag);
    if (included) {
      ++state.filteredItemCount;
      state.isTruncated = state.filteredItemCount == kMaxIncludedAssets;
      if (!tagged) {
        (void)storage.assignOrUpdate(entity, model::AssetIncludedByFiltersTag{});
      }
    } else if (tagged) {
      (void)storage.remove(entity, tag);
    }
  }
  (void)storage.assignOrUpdate(root, state);
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
