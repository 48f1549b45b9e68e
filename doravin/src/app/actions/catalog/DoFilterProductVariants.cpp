#include "app/actions/catalog/DoFilterProductVariants.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/TextFilter.h"
#include "app/actions/detail/ListEntities.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/ActionContext.h"
#include "fyrne/DenseMap.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions {
namespace {

using fyrne::EntityId;
using fyrne::Storage;

std::string_view textOf(const std::optional<std::string>& text) { return text ? std::string_view(*text) : std::string_view(); }

// Whether a variant with these availability components passes the filter.
bool passesAvailability(AvailabilityFilter availability, bool installed, bool available, bool update) {
  switch (availability) {
    case AvailabilityFilter::kInstalled:
      return installed;
    case AvailabilityFilter::kAvailable:
      return available && !installed;
    case AvailabilityFilter::kUpdateAvailable:
      return update;
    case AvailabilityFilter::kUnavailable:
      return !available;
    case AvailabilityFilter::kAll:
    default:
      return true;
  }
}

// The ids of the selected product groups below `root` and of all their descendants. The
// descent does not enter an id already in the set, so parent links that form a cycle end.
fyrne::DenseSet<long long> selectedGroups(const Storage& storage, EntityId root) {
  fyrne::DenseMap<long long, std::vector<long long>> childrenOf;
  for (const EntityId entity : detail::childrenWith<cloud::model::ProductGroup>(storage, root)) {
    if (auto group = storage.get<cloud::model::ProductGroup>(entity); group && group->value()->parentId) {
      childrenOf[*group->value()->parentId].push_back(group->value()->id);
    }
  }
  fyrne::DenseSet<long long> selected;
  std::vector<long long> pending;
  for (const EntityId entity : detail::childrenWith<model::TreeViewNodeSelectedTag>(storage, root)) {
    if (auto group = storage.get<cloud::model::ProductGroup>(entity)) {
      pending.push_back(group->value()->id);
    }
    while (!pending.empty()) {
      const long long id = pending.back();
      pending.pop_back();
      if (!selected.insert(id).second) {
        continue;
      }
      if (auto children = childrenOf.find(id); children != childrenOf.end()) {
        pending.insert(pending.end(), children->second.rbegin(), children->second.rend());
      }
    }
  }
  return selected;
}

bool passesGroups(const model::ProductGroupAssociation* association, const fyrne::DenseSet<long long>& selected) {
  if (selected.empty()) {
    return true;
  }
  if (association == nullptr) {
    return false;
  }
  return std::any_of(association->groups.begin(), association->groups.end(),
                     [&selected](long long group) { return selected.contains(group); });
}

// The components of a variant the filter reads, in the order handed to the visitor.
enum Read : std::size_t { kVariant, kTagged, kInstalled, kAvailable, kUpdate, kGroups, kReadCount };

}  // namespace

fyrne::Result<fyrne::Nothing> DoFilterProductVariants::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kProductList); !gate) {
    return gate.error();
  }
  Storage& storage = *context.storage();
  const EntityId root = context.entityId();

  model::ProductListViewState viewState;
  if (auto stored = storage.get<model::ProductListViewState>(root)) {
    viewState = *stored->value();
  }
  const fyrne::DenseSet<long long> groups = selectedGroups(storage, root);
  const detail::TextFilter text(viewState.textFilter);

  std::array<fyrne::TypeId, kReadCount> reads{};
  reads[kVariant] = fyrne::typeInfo<model::ProductVariant>().id;
  reads[kTagged] = fyrne::typeInfo<model::ProductIncludedByFiltersTag>().id;
  reads[kInstalled] = fyrne::typeInfo<model::ProductInstalledTag>().id;
  reads[kAvailable] = fyrne::typeInfo<model::AvailableProductVariantVersion>().id;
  reads[kUpdate] = fyrne::typeInfo<model::ProductUpdateAvailableTag>().id;
  reads[kGroups] = fyrne::typeInfo<model::ProductGroupAssociation>().id;

  // One pass reads every variant's components; the tags are written afterwards, only where
  // they change, so an unchanged result signals nothing. A long list is read in parts at the
  // same time, each counting on its own; the parts' changes in part order are in list order.
  struct alignas(64) Part {
    int total = 0;
    int included = 0;
    // The variants whose tag changes, in list order, each with whether it gains the tag.
    std::vector<std::pair<EntityId, bool>> changes;
  };
  std::array<Part, Storage::kMaxVisitParts> parts;
  storage.forEachChildInParts(
      root, reads[kVariant], reads, parts.size(),
      [&](std::size_t index, EntityId entity, const fyrne::ComponentData<>* const* components) {
        Part& part = parts[index];
        ++part.total;
        const auto* variant = detail::valueOf<model::ProductVariant>(components[kVariant]);
        const bool passes =
            passesAvailability(viewState.availability, components[kInstalled] != nullptr,
                               components[kAvailable] != nullptr, components[kUpdate] != nullptr) &&
            variant != nullptr &&
            text.passes({variant->productName, textOf(variant->variantName), textOf(variant->brandName)}) &&
            passesGroups(detail::valueOf<model::ProductGroupAssociation>(components[kGroups]), groups);
        const bool hasTag = components[kTagged] != nullptr;
        if (passes) {
          ++part.included;
        }
        if (passes != hasTag) {
          part.changes.emplace_back(entity, passes);
        }
      });
  int total = 0;
  int included = 0;
  std::vector<std::pair<EntityId, bool>> changes = std::move(parts[0].changes);
  for (std::size_t index = 0; index < parts.size(); ++index) {
    total += parts[index].total;
    included += parts[index].included;
    if (index > 0) {
      changes.insert(changes.end(), parts[index].changes.begin(), parts[index].changes.end());
    }
  }
  // Every new tag shares one value: a tag has no content to tell them apart.
  const fyrne::ComponentData<model::ProductIncludedByFiltersTag> tagValue{model::ProductIncludedByFiltersTag{}};
  detail::writeTags(storage, tagValue, changes);
  (void)storage.removeFromChildren(root, fyrne::typeInfo<model::ProductSelectedTag>().id);
  (void)storage.assignOrUpdate(root, model::ProductListFilterState{total, included});
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
