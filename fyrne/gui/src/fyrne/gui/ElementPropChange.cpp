#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/DomNodeState.h"
#include "registry/ElementIdIndex.h"
#include "fyrne/gui/EventSignals.h"
#include "registry/FrameRequest.h"
#include "registry/GlobalTable.h"
#include "registry/HandlerProps.h"
#include "registry/PropDict.h"
#include "registry/PropForwarderState.h"
#include "fyrne/gui/PropNames.h"
#include "registry/PropRedirecterState.h"
#include "fyrne/gui/PropSignals.h"
#include "fyrne/gui/ElementPrototype.h"
#include "registry/PropTargetState.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"

#include <array>
#include <string>
#include <vector>

namespace fyrne::gui {

using detail::DomNodeState;
using detail::ElementImpl;
using detail::ensureTag;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kProp;
namespace Tags = detail::Tags;

namespace {

// The propChanged callback of the element's renderer, for a prop that changed or went.
void tellRenderer(GuiRegistry& registry, GuiEntity entity, PropId id) {
  const auto* renderer = registry.try_get<ElementPrototype::Renderer>(entity);
  if (renderer != nullptr && renderer->propChanged != nullptr) {
    renderer->propChanged(Element{&registry, entity}, id);
  }
}

bool isTransformProp(PropId id) {
  return id == kProp<"anchorX"> || id == kProp<"anchorY"> || id == kProp<"translateX"> || id == kProp<"translateY"> ||
         id == kProp<"scaleX"> || id == kProp<"scaleY"> || id == kProp<"rotateZ">;
}

// A held text or engaged optional text; empty for anything else.
std::string_view textOf(const Any& value) {
  const auto* text = value.tryGet<std::string>();
  return text != nullptr ? std::string_view(*text) : std::string_view{};
}

void reactToTabIndex(GuiRegistry& registry, GuiEntity entity, const Any& value) {
  const std::optional<int> index = value.tryConvert<int>();
  if (index.has_value() && *index > 0) {
    getLogger("gui")->error("explicit tab index is not supported");
    return;
  }
  if (!index.has_value() || *index == 0) {
    ensureTag<Tags::TabFocusable>(registry, entity);
  } else if (*index == -1) {
    registry.remove<Tags::TabFocusable>(entity);
  }
  ensureTag<Tags::Focusable>(registry, entity);
}

// The entities a style's targets are visited for, copied: handlers may change the set.
std::vector<GuiEntity> styleTargets(const GuiRegistry& registry, GuiEntity style) {
  const auto* source = registry.try_get<detail::StyleSourceState>(style);
  return source != nullptr ? source->targets : std::vector<GuiEntity>{};
}

std::vector<GuiEntity> forwardTargets(const GuiRegistry& registry, GuiEntity entity, PropId id) {
  const auto* forwarder = registry.try_get<detail::PropForwarderState>(entity);
  if (forwarder == nullptr) {
    return {};
  }
  auto it = forwarder->props.find(id);
  return it != forwarder->props.end() ? it->second : std::vector<GuiEntity>{};
}

// Whether a style between `first` and `found` (exclusive) in the target's styles hides
// `first`: walking the styles from first to last, meeting `first` before `found` means
// `found` is a later style and wins; meeting `found` first means `first` wins.
bool laterStyleSupplies(const GuiRegistry& registry, GuiEntity target, GuiEntity first, GuiEntity found) {
  const auto* styles = registry.try_get<detail::StyleTargetState>(target);
  FYRNE_ASSERT(styles != nullptr, "a style's target without styles");
  for (const auto& entry : styles->styles) {
    if (entry.style == first) {
      return true;
    }
    if (entry.style == found) {
      return false;
    }
  }
  return false;
}

// The common case of a style change, decided without a full source lookup: `style` is the
// user's last style and the user has neither its own value nor a forwarded or redirected one,
// so the style's value is the one that applies. False means "look it up".
bool isLastStyleSupplier(const GuiRegistry& registry, GuiEntity user, GuiEntity style, PropId id) {
  const auto* styles = registry.try_get<detail::StyleTargetState>(user);
  if (styles == nullptr || styles->styles.empty() || styles->styles.back().style != style) {
    return false;
  }
  if (const auto* props = registry.try_get<detail::PropDict>(user); props != nullptr && props->contains(id)) {
    return false;
  }
  const auto* targets = registry.try_get<detail::PropTargetState>(user);
  return targets == nullptr || !targets->props.contains(id);
}

}  // namespace

bool Element::isDomNode() const { return m_registry->any_of<DomNodeState>(m_entity); }

void ElementImpl::onPropChanged(Element element, PropId id, const Any& value, GuiEntity source, bool changed) {
  if (!element.isValid()) {
    return;
  }
  GuiRegistry& registry = *element.registry();
  const Any& resolved = registry.ctx().get<detail::GlobalTable>().resolve(value);

  if (id == kProp<"style">) {
    if (changed) {
      if (const auto names = resolved.tryConvert<StyleNameSet>()) {
        std::array<std::uint32_t, StyleNameSet::kCapacity> ids{};
        for (std::size_t i = 0; i < names->size(); ++i) {
          ids[i] = detail::textId(names->names()[i]);
        }
        applyStyles(element, std::span(ids.data(), names->size()));
      } else {
        element.clearStyles();
      }
    }
    element.emitPropSignals(id, resolved, changed);
    return;
  }
  if (id == kProp<"id">) {
    if (const std::string_view text = textOf(resolved); changed && !text.empty()) {
      registry.ctx().get<detail::ElementIdIndex>().entities[detail::textId(text)] = element.entity();
    }
    element.emitPropSignals(id, resolved, changed);
    return;
  }

  if (const auto* redirecter = registry.try_get<detail::PropRedirecterState>(element.entity())) {
    if (auto it = redirecter->props.find(id); it != redirecter->props.end()) {
      const auto target = it->second;
      onPropChanged(Element{&registry, target.entity}, id, value, source, changed);
      if (!target.keepLocal) {
        return;
      }
    }
  }

  if (element.isDomNode()) {
    if (changed) {
      // A prop that only sizes or places the box shows through the layout, which damages the
      // element when it moves or resizes it (a bar's width by less than a pixel draws nothing).
      if (!detail::YogaNodeState::placesBoxOnly(id)) {
        detail::damageElement(registry, element.entity());
      }
      element.reactToChange(id, resolved);
    }
    element.emitPropSignals(id, resolved, changed);
  }
  element.propagatePropChange(id, value, source, changed);
}

void ElementImpl::onPropRemoved(Element element, PropId id, GuiEntity origin) {
  if (!element.isValid()) {
    return;
  }
  GuiRegistry& registry = *element.registry();
  if (id == kProp<"style">) {
    element.emitPropRemovedSignals(id);
    element.clearStyles();
    return;
  }
  if (id == kProp<"id">) {
    element.emitPropRemovedSignals(id);
    return;
  }

  if (const auto* redirecter = registry.try_get<detail::PropRedirecterState>(element.entity())) {
    if (auto it = redirecter->props.find(id); it != redirecter->props.end()) {
      const auto target = it->second;
      onPropRemoved(Element{&registry, target.entity}, id, origin);
      if (!target.keepLocal) {
        return;
      }
    }
  }

  if (element.isDomNode()) {
    if (!detail::YogaNodeState::placesBoxOnly(id)) {
      detail::damageElement(registry, element.entity());
    }
    element.stopPropAnimation(id);
    element.reactToRemoval(id);
    element.emitPropRemovedSignals(id);
  }
  element.propagatePropRemoval(id, origin);
}

void Element::reactToChange(PropId id, const Any& resolved) {
  GuiRegistry& registry = *m_registry;
  if (id == kProp<"opacity">) {
    ensureTag<Tags::LayerStateInvalidated>(registry, m_entity);
  } else if (id == kProp<"disabled">) {
    if (resolved.tryConvert<bool>() == std::optional<bool>(false)) {
      registry.remove<Tags::Disabled>(m_entity);
    } else {
      ensureTag<Tags::Disabled>(registry, m_entity);
    }
  } else if (id == kProp<"pointerEvents">) {
    if (resolved.tryConvert<bool>() == std::optional<bool>(false)) {
      ensureTag<Tags::IgnoreMouseEvents>(registry, m_entity);
    } else {
      ensureTag<detail::EventSignals>(registry, m_entity);
      registry.remove<Tags::IgnoreMouseEvents>(m_entity);
    }
  } else if (id == kProp<"tabIndex">) {
    reactToTabIndex(registry, m_entity, resolved);
  } else if (id == kProp<"onClick"> || id == kProp<"onLoad">) {
    detail::updateHandlerProp(*this, id, textOf(resolved));
  } else if (isTransformProp(id)) {
    ensureTag<Tags::LocalTransformInvalidated>(registry, m_entity);
  } else if (id == kProp<"sortBy"> || id == kProp<"sortCompare">) {
    ensureTag<Tags::SortOrderInvalidated>(registry, m_entity);
  } else if (const Element domParent{m_registry, registry.get<DomNodeState>(m_entity).parent};
             domParent.isValid() && domParent.sortByProp() == id) {
    ensureTag<Tags::SortOrderInvalidated>(registry, domParent.m_entity);
  } else {
    detail::YogaNodeState::applyProp(*this, id, resolved);
  }
}

void Element::reactToRemoval(PropId id) {
  GuiRegistry& registry = *m_registry;
  if (id == kProp<"opacity">) {
    ensureTag<Tags::LayerStateInvalidated>(registry, m_entity);
  } else if (id == kProp<"disabled">) {
    registry.remove<Tags::Disabled>(m_entity);
  } else if (id == kProp<"pointerEvents">) {
    registry.remove<Tags::IgnoreMouseEvents>(m_entity);
  } else if (id == kProp<"tabIndex">) {
    registry.remove<Tags::TabFocusable>(m_entity);
    registry.remove<Tags::Focusable>(m_entity);
  } else if (id == kProp<"onClick"> || id == kProp<"onLoad">) {
    if (registry.any_of<detail::EventSignals>(m_entity)) {
      detail::updateHandlerProp(*this, id, {});
    }
  } else if (isTransformProp(id)) {
    ensureTag<Tags::LocalTransformInvalidated>(registry, m_entity);
  } else {
    detail::YogaNodeState::resetProp(*this, id);
  }
}

void Element::emitPropSignals(PropId id, const Any& resolved, bool changed) {
  if (changed) {
    tellRenderer(*m_registry, m_entity, id);
  }
  const auto* signals = m_registry->try_get<detail::PropSignals>(m_entity);
  auto* lists = signals != nullptr ? signals->find(id) : nullptr;
  if (lists == nullptr) {
    return;
  }
  lists->onSet.publish(*this, id, resolved);
  if (changed) {
    lists->onChanged.publish(*this, id);
  }
}

void Element::emitPropRemovedSignals(PropId id) {
  tellRenderer(*m_registry, m_entity, id);
  const auto* signals = m_registry->try_get<detail::PropSignals>(m_entity);
  auto* lists = signals != nullptr ? signals->find(id) : nullptr;
  if (lists == nullptr) {
    return;
  }
  lists->onChanged.publish(*this, id);
  lists->onRemoved.publish(*this, id);
}

void Element::propagatePropChange(PropId id, const Any& value, GuiEntity source, bool changed) {
  for (GuiEntity entity : forwardTargets(*m_registry, m_entity, id)) {
    Element target{m_registry, entity};
    if (!target.hasOwnProp(id)) {
      ElementImpl::onPropChanged(target, id, value, source, changed);
    }
  }
  for (GuiEntity entity : styleTargets(*m_registry, m_entity)) {
    Element target{m_registry, entity};
    if (!target.isValid()) {
      continue;
    }
    if (source == m_entity && isLastStyleSupplier(*m_registry, entity, m_entity, id)) {
      ElementImpl::onPropChanged(target, id, value, source, changed);
      continue;
    }
    const Element found = target.findPropSource(id);
    if (found.isValid() && found.isDomNode()) {
      continue;  // an own or forwarded value hides every style
    }
    if (found.isValid() && found.m_entity != source &&
        laterStyleSupplies(*m_registry, entity, source, found.m_entity)) {
      continue;
    }
    ElementImpl::onPropChanged(target, id, value, source, changed);
  }
}

void Element::propagatePropRemoval(PropId id, GuiEntity origin) {
  for (GuiEntity entity : forwardTargets(*m_registry, m_entity, id)) {
    Element target{m_registry, entity};
    if (target.isValid() && target.hasOwnProp(id)) {
      continue;
    }
    if (const Element found = target.findPropSource(id); found.isValid()) {
      const Any now = found.m_registry->get<detail::PropDict>(found.m_entity).find(id);
      ElementImpl::onPropChanged(target, id, now, found.m_entity, true);
    } else {
      ElementImpl::onPropRemoved(target, id, origin);
    }
  }
  for (GuiEntity entity : styleTargets(*m_registry, m_entity)) {
    Element target{m_registry, entity};
    if (!target.isValid()) {
      continue;
    }
    const Element found = target.findPropSource(id);
    FYRNE_ASSERT(found.m_entity != m_entity || !found.isValid(),
                 "Prop was removed from self, so self can not be a source for it");
    if (found.isValid() && found.isDomNode()) {
      continue;
    }
    if (found.isValid() && found.m_entity != origin) {
      if (laterStyleSupplies(*m_registry, entity, origin, found.m_entity)) {
        continue;
      }
      const Any now = found.m_registry->get<detail::PropDict>(found.m_entity).find(id);
      ElementImpl::onPropChanged(target, id, now, found.m_entity, true);
    } else {
      ElementImpl::onPropRemoved(target, id, origin);
    }
  }
}

}  // namespace fyrne::gui
