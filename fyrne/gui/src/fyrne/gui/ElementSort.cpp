#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/TypeFunctions.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/SortCompare.h>

#include "registry/DomNodeState.h"
#include "registry/ElementSequence.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"

#include <algorithm>
#include <vector>

namespace fyrne::gui {

using detail::DomNodeState;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;
using detail::kProp;
using detail::YogaNodeState;

namespace {

struct SortKey {
  const Any* value;  // of the prop's value type, or empty
  GuiEntity entity;
};

// Orders the entities by their values under the type's order. Each child's value is read once
// and, when it is of another type, converted; a value without a route to the type counts as
// empty and goes first, so the order stays strict for any mix of stored values.
void sortByValue(const Element& owner, std::vector<GuiEntity>& ents, const PropType& type) {
  std::vector<Any> converted;
  converted.reserve(ents.size());  // the keys point into it
  std::vector<SortKey> keys;
  keys.reserve(ents.size());
  for (GuiEntity entity : ents) {
    const Any& value = detail::propOrDefault(Element{owner.registry(), entity}, type.id);
    if (&value.type() == type.valueType || value.empty()) {
      keys.push_back({&value, entity});
    } else {
      keys.push_back({&converted.emplace_back(value.convertTo(type.valueType)), entity});
    }
  }
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a.value->empty() || b.value->empty()) {
      return a.value->empty() && !b.value->empty();
    }
    return a.value->less(*b.value);
  });
  std::transform(keys.begin(), keys.end(), ents.begin(), [](const SortKey& key) { return key.entity; });
}

// Relinks the DOM list of `target` in the order of `ents`.
void relink(GuiRegistry& registry, GuiEntity target, const std::vector<GuiEntity>& ents) {
  auto& node = registry.get<DomNodeState>(target);
  node.firstChild = ents.front();
  node.lastChild = ents.back();
  for (std::size_t i = 0; i < ents.size(); ++i) {
    auto& child = registry.get<DomNodeState>(ents[i]);
    child.prev = i > 0 ? ents[i - 1] : kNullEntity;
    child.next = i + 1 < ents.size() ? ents[i + 1] : kNullEntity;
  }
}

}  // namespace

void Element::Slot::sort() const {
  if (!valid() || size() == 0) {
    return;
  }
  const PropId sortBy = m_owner.sortByProp();
  if (sortBy == PropId{}) {
    return;
  }
  const PropType& type = GuiDb::instance().getPropType(sortBy);
  const auto& compare = detail::propOrDefault(m_owner, kProp<"sortCompare">);
  const SortCompare* function = compare.tryGet<SortCompare>();
  if (function != nullptr && *function == nullptr) {
    function = nullptr;
  }
  const bool ordered = type.valueType != nullptr && type.valueType->functions != nullptr &&
                       type.valueType->functions->less != nullptr;
  if (type.id == PropId{} || type.valueType == nullptr || (function == nullptr && !ordered)) {
    // Scripts can name any prop; such a sort order is ignored.
    getLogger("gui")->debug("Cannot sort the children of {} by prop {:#x}: not a registered prop with an ordered type",
                            m_owner.id(), static_cast<std::uint32_t>(sortBy));
    return;
  }

  GuiRegistry& registry = *m_target.registry();
  const GuiEntity target = m_target.entity();
  auto& ents = registry.get<detail::ElementSequence>(target).ents;
  FYRNE_ASSERT(static_cast<int>(ents.size()) == size());
  if (function != nullptr) {
    std::sort(ents.begin(), ents.end(), [&](GuiEntity a, GuiEntity b) {
      return (*function)(Element{&registry, a}, Element{&registry, b});
    });
  } else {
    sortByValue(m_owner, ents, type);
  }
  relink(registry, target, ents);

  const auto* layout = registry.try_get<YogaNodeState>(target);
  if (layout != nullptr && layout->isFlexContainer) {
    std::vector<YGNodeRef> nodes;
    nodes.reserve(ents.size());
    for (GuiEntity child : ents) {
      const auto& childLayout = registry.get<YogaNodeState>(child);
      FYRNE_ASSERT(childLayout.isFlexChild);
      nodes.push_back(childLayout.node());
    }
    registry.get<YogaNodeState>(target).reorderChildren(nodes);
    return;
  }
  const auto* layouter = registry.try_get<ElementPrototype::Layouter>(target);
  FYRNE_ASSERT(layouter != nullptr);
  for (GuiEntity child : ents) {
    detail::ensureTag<detail::Tags::LayoutInvalidated>(registry, child);
  }
  if (layouter->layoutChildren != nullptr) {
    detail::ensureTag<detail::Tags::LayoutInvalidated>(registry, target);
  }
}

}  // namespace fyrne::gui
