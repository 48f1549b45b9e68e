#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/ModalElementAppendedEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>

#include "registry/DependencyState.h"
#include "registry/DomNodeState.h"
#include "fyrne/gui/EventSignals.h"
#include "registry/Overlays.h"
#include "fyrne/gui/PropNames.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "registry/TrackingPositioner.h"

#include <algorithm>
#include <vector>

namespace fyrne::gui {

using detail::DependencyState;
using detail::DomNodeState;
using detail::domParentOf;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;
using detail::kProp;
namespace Tags = detail::Tags;

namespace {

constexpr auto kModalTag = static_cast<TagId>(StringId{"#modal"}.value);
constexpr auto kPositionerTag = static_cast<TagId>(StringId{"positioner"}.value);

// `overlay` goes when `anchor` or one of its DOM ancestors goes.
void addDependent(GuiRegistry& registry, GuiEntity anchor, GuiEntity overlay) {
  for (GuiEntity at = anchor; registry.valid(at); at = domParentOf(registry, at)) {
    auto& dependents = registry.get_or_emplace<DependencyState>(at).dependents;
    if (auto it = std::lower_bound(dependents.begin(), dependents.end(), overlay);
        it == dependents.end() || *it != overlay) {
      dependents.insert(it, overlay);
    }
  }
}

void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// The listeners of a modal layer; the layer is the event's current element.
void dismissOnPress(const Any& held) {
  const auto* event = held.tryGet<events::MouseDownEvent>();
  Element layer = event->current;
  layer.removeFromParent();
  markHandled(*event);
}

void dismissOnEscape(const Any& held) {
  const auto* event = held.tryGet<events::KeyDownEvent>();
  if (event->keyCode == KeyCode::kEscape && event->mods.empty()) {
    Element layer = event->current;
    layer.removeFromParent();
    markHandled(*event);
  }
}

void swallowPress(const Any& held) { markHandled(*held.tryGet<events::MouseDownEvent>()); }

// Places the positioner: over the whole window, or next to the anchor by the rule each frame.
void place(Element positioner, const Element& anchor, PositioningRule rule) {
  if (rule == PositioningRule::kFullscreen) {
    const Length zero{0.0f, Length::Unit::kPoints};
    positioner.setInsets(zero, zero, zero, zero);
    return;
  }
  positioner.registry()->emplace_or_replace<detail::TrackingPositioner>(
      positioner.entity(), detail::TrackingPositioner{anchor.entity(), true, true, rule});
}

}  // namespace

void Element::appendModal(Element content, PositioningRule rule, bool dismissable) {
  if (!content.isValid() || !displayed() || content == *this) {
    return;
  }
  content.removeFromParent();
  GuiRegistry& registry = *m_registry;
  const Element root = document().root();

  Element layer = Element::create(&registry, kModalTag);
  root.domChildren().append(layer);
  registry.emplace_or_replace<Tags::RootNode>(layer.entity());
  registry.emplace_or_replace<DependencyState>(layer.entity(), DependencyState{m_entity, true, {}});
  addDependent(registry, m_entity, layer.entity());
  registry.get_or_emplace<DependencyState>(content.entity()).dependents = {layer.entity()};

  Element positioner = layer.children().create(kPositionerTag);
  const auto& signals = registry.get_or_emplace<detail::EventSignals>(layer.entity());
  if (dismissable) {
    signals.targetAndBubble->connect<events::MouseDownEvent, &dismissOnPress>();
    signals.targetAndBubble->connect<events::KeyDownEvent, &dismissOnEscape>();
  } else {
    signals.targetAndBubble->connect<events::MouseDownEvent, &swallowPress>();
  }
  place(positioner, *this, rule);
  positioner.domChildren().append(content);
  layer.setProp(kProp<"value">, Any(content));

  events::ModalElementAppendedEvent appended;
  appended.modalElement = content;
  root.dispatchEvent(appended);
  if (!layer.focused()) {
    positioner.nextFocusable().focus(focusedVisible());
  }
}

void Element::appendOverlay(Element content, PositioningRule rule) {
  if (!content.isValid() || !displayed() || content == *this) {
    return;
  }
  content.removeFromParent();
  GuiRegistry& registry = *m_registry;
  Element positioner = root().children().create(kPositionerTag);
  registry.emplace_or_replace<DependencyState>(positioner.entity(), DependencyState{m_entity, false, {}});
  addDependent(registry, m_entity, positioner.entity());
  registry.get_or_emplace<DependencyState>(content.entity()).dependents = {positioner.entity()};
  place(positioner, *this, rule);
  positioner.domChildren().append(content);
}

Element Element::owner() const {
  if (!isValid()) {
    return {};
  }
  for (GuiEntity at = m_entity; m_registry->valid(at); at = domParentOf(*m_registry, at)) {
    if (const auto* dependency = m_registry->try_get<DependencyState>(at); dependency != nullptr &&
                                                                           dependency->anchor != kNullEntity) {
      return {m_registry, dependency->anchor};
    }
    if (m_registry->any_of<Tags::RootNode>(at)) {
      return {m_registry, at};
    }
  }
  return {};
}

namespace detail {

void releaseOverlays(const Element& element) {
  GuiRegistry& registry = *element.registry();
  const auto* dependency = registry.try_get<DependencyState>(element.entity());
  if (dependency == nullptr) {
    return;
  }
  const GuiEntity anchor = dependency->anchor;
  const bool modal = dependency->modal;
  const std::vector<GuiEntity> dependents = dependency->dependents;

  for (GuiEntity overlay : dependents) {
    Element{&registry, overlay}.removeFromParent();
  }
  if (anchor != kNullEntity) {
    for (GuiEntity at = anchor; registry.valid(at); at = domParentOf(registry, at)) {
      auto* state = registry.try_get<DependencyState>(at);
      if (state == nullptr) {
        continue;
      }
      std::erase(state->dependents, element.entity());
      if (state->dependents.empty() && state->anchor == kNullEntity) {
        registry.remove<DependencyState>(at);
      }
    }
  }
  if (modal) {
    const Element root = element.document().root();
    const auto* rootState = root.isValid() ? registry.try_get<RootNodeState>(root.entity()) : nullptr;
    const bool visible = rootState != nullptr && !rootState->focusChain.empty() &&
                         Element{&registry, rootState->focusChain.back()}.focusedVisible();
    Element{&registry, anchor}.focus(visible);
  }
  registry.remove<DependencyState>(element.entity());
}

}  // namespace detail

}  // namespace fyrne::gui
