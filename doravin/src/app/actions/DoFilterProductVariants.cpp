#include "app/actions/DoFilterProductVariants.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/detail/ListEntities.h"
#include "app/actions/detail/TextFilter.h"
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

// Which variants pass the availability filter, from the sets of variants carrying each
// component, read once per run instead of once per variant.
class AvailabilityCheck {
public:
  AvailabilityCheck(const Storage& storage, EntityId root, AvailabilityFilter availability)
      : m_availability(availability) {
    switch (availability) {
      case AvailabilityFilter::kInstalled:
        m_installed = detail::childSetWith<model::ProductInstalledTag>(storage, root);
        break;
      case AvailabilityFilter::kAvailable:
        m_installed = detail::childSetWith<model::ProductInstalledTag>(storage, root);
        m_available = detail::childSetWith<model::AvailableProductVariantVersion>(storage, root);
        break;
      case AvailabilityFilter::kUpdateAvailable:
        m_update = detail::childSetWith<model::ProductUpdateAvailableTag>(storage, root);
        break;
      case AvailabilityFilter::kUnavailable:
        m_available = detail::childSetWith<model::AvailableProductVariantVersion>(storage, root);
        break;
      case AvailabilityFilter::kAll:
      default:
        break;
    }
  }

  bool passes(EntityId variant) const {
    switch (m_availability) {
      case AvailabilityFilter::kInstalled:
        return m_installed.contains(variant);
      case AvailabilityFilter::kAvailable:
        return m_available.contains(variant) && !m_installed.contains(variant);
      case AvailabilityFilter::kUpdateAvailable:
        return m_update.contains(variant);
      case AvailabilityFilter::kUnavailable:
        return !m_available.contains(variant);
      case AvailabilityFilter::kAll:
      default:
        return true;
    }
  }

private:
  AvailabilityFilter m_availability;
  fyrne::DenseSet<EntityId> m_installed;
  fyrne::DenseSet<EntityId> m_available;
  fyrne::DenseSet<EntityId> m_update;
};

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

bool passesGroups(const Storage& storage, EntityId variant, const fyrne::DenseSet<long long>& selected) {
  if (selected.empty()) {
    return true;
  }
  const auto association = storage.get<model::ProductGroupAssociation>(variant);
  if (!association) {
    return false;
  }
  for (const long long group : association->value()->groups) {
    if (selected.contains(group)) {
      return true;
    }
  }
  return false;
}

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

  const AvailabilityCheck availability(storage, root, viewState.availability);
  const fyrne::TypeId tag = fyrne::typeInfo<model::ProductIncludedByFiltersTag>().id;
  const fyrne::DenseSet<EntityId> tagged = detail::childSetWith(storage, root, tag);

  const std::vector<EntityId> variants = detail::childrenWith<model::ProductVariant>(storage, root);
  int included = 0;
  for (const EntityId entity : variants) {
    bool passes = availability.passes(entity);
    if (passes) {
      const auto variant = storage.get<model::ProductVariant>(entity);
      passes = variant && variant->value() != nullptr &&
               text.passes({variant->value()->productName, textOf(variant->value()->variantName),
                            textOf(variant->value()->brandName)}) &&
               passesGroups(storage, entity, groups);
    }
    // Written only where the tag changes, so an unchanged result signals nothing.
    if (passes) {
      ++included;
      if (!tagged.contains(entity)) {
        (void)storage.assignOrUpdate(entity, model::ProductIncludedByFiltersTag{});
      }
    } else if (tagged.contains(entity)) {
      (void)storage.remove(entity, tag);
    }
  }
  (void)storage.removeFromChildren(root, fyrne::typeInfo<model::ProductSelectedTag>().id);
  (void)storage.assignOrUpdate(root, model::ProductListFilterState{static_cast<int>(variants.size()), included});
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
