#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/GlobalTable.h"
#include "registry/PropDict.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/PropTargetState.h"
#include "registry/StyleTargetState.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <utility>

namespace fyrne::gui {

using detail::ElementImpl;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;
using detail::kProp;
using detail::PropDict;
using detail::PropTargetState;
using detail::StyleTargetState;

namespace {

const Any& emptyValue() {
  static const Any kEmpty;
  return kEmpty;
}

// Pending entities of a source lookup. Documents rarely nest styles and forwards deeper than
// this, so lookups stay off the heap; a deeper graph spills to the heap instead of being cut.
constexpr std::size_t kInlineSourceEntries = 8;
using SourceStack = boost::container::small_vector<GuiEntity, kInlineSourceEntries>;

// The entity whose own values hold the value of `id` that applies to `entity`, depth first:
// own value, then the forwarding ancestor and its sources, then the styles from last to first.
GuiEntity findSource(const GuiRegistry& registry, GuiEntity entity, PropId id) {
  const bool ownOnly = id == kProp<"style"> || id == kProp<"id">;
  SourceStack pending{entity};
  while (!pending.empty()) {
    const GuiEntity at = pending.back();
    pending.pop_back();
    if (const auto* props = registry.try_get<PropDict>(at); props != nullptr && props->contains(id)) {
      return at;
    }
    if (ownOnly) {
      return kNullEntity;
    }
    // Pushed first, popped last: the first style is visited after every later one.
    if (const auto* styles = registry.try_get<StyleTargetState>(at)) {
      for (const auto& entry : styles->styles) {
        if (registry.valid(entry.style)) {  // a destroyed style supplies nothing
          pending.push_back(entry.style);
        }
      }
    }
    if (const auto* targets = registry.try_get<PropTargetState>(at)) {
      if (auto it = targets->props.find(id); it != targets->props.end()) {
        pending.push_back(it->second.entity);
      }
    }
  }
  return kNullEntity;
}

// Where a write or removal of `id` on `entity` lands: the first ancestor along the redirects
// that is not itself a redirect target for the prop.
GuiEntity writeTarget(const GuiRegistry& registry, GuiEntity entity, PropId id) {
  for (;;) {
    const auto* targets = registry.try_get<PropTargetState>(entity);
    if (targets == nullptr) {
      return entity;
    }
    auto it = targets->props.find(id);
    if (it == targets->props.end() || !it->second.redirected) {
      return entity;
    }
    entity = it->second.entity;
  }
}

}  // namespace

Element Element::findPropSource(PropId id) const {
  if (!isValid() || id == PropId{}) {
    return {};
  }
  const GuiEntity source = findSource(*m_registry, m_entity, id);
  return source != kNullEntity ? Element{m_registry, source} : Element{};
}

const Any& Element::getAssignedProp(PropId id) const {
  const Element source = findPropSource(id);
  return source.isValid() ? source.m_registry->get<PropDict>(source.m_entity).find(id) : emptyValue();
}

const Any& Element::getProp(PropId id) const {
  const Any& value = getAssignedProp(id);
  return value.empty() ? value : m_registry->ctx().get<detail::GlobalTable>().resolve(value);
}

bool Element::setProp(PropId id, const Any& value) {
  if (!isValid() || id == PropId{}) {
    return false;
  }
  const Element target{m_registry, writeTarget(*m_registry, m_entity, id)};
  const bool changed = m_registry->get_or_emplace<PropDict>(target.m_entity).set(id, value);
  ElementImpl::onPropChanged(target, id, value, target.m_entity, changed);
  return changed;
}

bool Element::removeProp(PropId id) {
  if (!isValid() || id == PropId{}) {
    return false;
  }
  Element target{m_registry, writeTarget(*m_registry, m_entity, id)};
  auto* props = m_registry->try_get<PropDict>(target.m_entity);
  if (props == nullptr || !props->remove(id)) {
    return false;
  }
  if (const Element source = target.findPropSource(id); source.isValid()) {
    // A copy: the walk may write the source's props again.
    const Any now = source.m_registry->get<PropDict>(source.m_entity).find(id);
    ElementImpl::onPropChanged(target, id, now, source.m_entity, true);
  } else {
    ElementImpl::onPropRemoved(target, id, target.m_entity);
  }
  return true;
}

bool Element::hasOwnProp(PropId id) const {
  if (!isValid() || id == PropId{}) {
    return false;
  }
  const auto* props = m_registry->try_get<PropDict>(m_entity);
  return props != nullptr && props->contains(id);
}

bool ElementImpl::removeOwnProp(const Element& element, PropId id) {
  if (!element.isValid() || id == PropId{}) {
    return false;
  }
  auto* props = element.registry()->try_get<PropDict>(element.entity());
  return props != nullptr && props->remove(id);
}

void Element::clearProps() {
  std::vector<PropId> ids;
  for (const PropEntry& entry : ownProps()) {
    if (entry.id != kProp<"id">) {
      ids.push_back(entry.id);
    }
  }
  for (PropId id : ids) {
    removeProp(id);
  }
}

const std::vector<Element::PropEntry>& Element::ownProps() const {
  static const std::vector<PropEntry> kNone;
  const auto* props = isValid() ? m_registry->try_get<PropDict>(m_entity) : nullptr;
  return props != nullptr ? props->entries() : kNone;
}

void Element::setInsets(std::optional<Length> left, std::optional<Length> top, std::optional<Length> right,
                        std::optional<Length> bottom) {
  const std::pair<PropId, std::optional<Length>*> insets[] = {
      {kProp<"left">, &left}, {kProp<"top">, &top}, {kProp<"right">, &right}, {kProp<"bottom">, &bottom}};
  for (const auto& [id, inset] : insets) {
    if (inset->has_value()) {
      setProp(id, Any(**inset));
    } else {
      removeProp(id);
    }
  }
}

bool Element::setId(std::string id) { return setProp(kProp<"id">, Any(std::move(id))); }

StyleNameSet Element::styleNames() const {
  return detail::propOrDefault(*this, kProp<"style">).tryConvert<StyleNameSet>().value_or(StyleNameSet{});
}

bool Element::setStyleNames(const StyleNameSet& names) { return setProp(kProp<"style">, Any(names)); }

PropId Element::sortByProp() const {
  return detail::propOrDefault(*this, kProp<"sortBy">).tryConvert<PropId>().value_or(PropId{});
}

}  // namespace fyrne::gui
