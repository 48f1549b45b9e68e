/*
 * Moves keyboard focus between elements and finds the neighbouring tab stops. The root's
 * RootNodeState holds the focused chain, top first, and the path of the last focus call, innermost
 * first; Focused tags mark the chain's elements. A move sends blur to the old target, focus-out to
 * the elements that leave, focus-in to those that enter, and focus to the new target last.
 * Handlers run in between, so state and entities are looked up or checked again after each event.
 */
#include <fyrne/Assert.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/BlurEvent.h>
#include <fyrne/gui/events/FocusEvent.h>
#include <fyrne/gui/events/FocusInEvent.h>
#include <fyrne/gui/events/FocusOutEvent.h>

#include "registry/DomNodeState.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace fyrne::gui {

using detail::DomNodeState;
using detail::domParentOf;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;
using detail::RootNodeState;
namespace Tags = detail::Tags;

namespace {

// Set while a focus change runs, in the whole process: focus calls from its event handlers
// are refused.
bool g_focusChanging = false;

// Tab navigation gives up after this many steps past the first candidate.
constexpr int kMaxTabSteps = 1024;

template <typename E>
void send(GuiRegistry& registry, GuiEntity entity, E event) {
  // An earlier handler may have destroyed the entity, in which case the event is dropped.
  const Element element{&registry, entity};
  if (element.isValid()) {
    element.dispatchEvent(std::move(event));
  }
}

void sendFocus(GuiRegistry& registry, GuiEntity entity, bool focusVisible) {
  events::FocusEvent event;
  event.focusVisible = focusVisible;
  send(registry, entity, event);
}

void setFocusVisible(GuiRegistry& registry, GuiEntity entity, bool focusVisible) {
  if (focusVisible) {
    detail::ensureTag<Tags::FocusVisible>(registry, entity);
  } else {
    registry.remove<Tags::FocusVisible>(entity);
  }
}

// One step of tab navigation under `root`, forward or backward in document order.
GuiEntity stepForward(const GuiRegistry& registry, GuiEntity at, GuiEntity root) {
  const auto& node = registry.get<DomNodeState>(at);
  if (node.firstChild != kNullEntity) {
    return node.firstChild;
  }
  if (node.next != kNullEntity) {
    return node.next;
  }
  // With no child and no next sibling, climb to the nearest ancestor that has one. Past the last
  // element under root the walk comes round to root itself.
  for (GuiEntity up = node.parent; registry.valid(up) && up != root; up = domParentOf(registry, up)) {
    if (const GuiEntity next = registry.get<DomNodeState>(up).next; next != kNullEntity) {
      return next;
    }
  }
  return root;
}

// The last element in document order of the subtree at `at`, or `at` itself if it has no children.
GuiEntity deepestLast(const GuiRegistry& registry, GuiEntity at) {
  for (;;) {
    const auto* node = registry.try_get<DomNodeState>(at);
    FYRNE_ASSERT(node != nullptr);
    if (node->lastChild == kNullEntity) {
      return at;
    }
    at = node->lastChild;
  }
}

GuiEntity stepBackward(const GuiRegistry& registry, GuiEntity at, GuiEntity root) {
  const auto& node = registry.get<DomNodeState>(at);
  // What precedes an element in document order is the end of its previous sibling's subtree, not
  // the sibling itself, unless that is childless.
  if (node.prev != kNullEntity) {
    return deepestLast(registry, node.prev);
  }
  if (at != root && node.parent != kNullEntity && node.parent != root) {
    return node.parent;
  }
  // From root, or from a first child directly under it, the walk wraps to the last element.
  return deepestLast(registry, root);
}

bool isTabStop(const Element& element) {
  return element.isValid() && element.registry()->any_of<Tags::TabFocusable>(element.entity()) && !element.inert();
}

// The first tab stop one step or more from `from`; the first candidate when the steps come
// round to it, invalid after kMaxTabSteps further steps.
template <GuiEntity (*Step)(const GuiRegistry&, GuiEntity, GuiEntity)>
Element findTabStop(GuiRegistry* registry, GuiEntity from, GuiEntity root) {
  const GuiEntity first = Step(*registry, from, root);
  GuiEntity candidate = first;
  for (int steps = 0; !isTabStop(Element{registry, candidate}); ++steps) {
    if (steps == kMaxTabSteps) {
      return {};
    }
    candidate = Step(*registry, candidate, root);
    if (candidate == first) {
      break;
    }
  }
  return {registry, candidate};
}

}  // namespace

// Gives focus to this element or, failing that, its nearest Focusable ancestor. If there is none,
// the old chain still loses focus and the result is false. The result is also false, with nothing
// changed, for an invalid or inert element or during another focus change.
bool Element::focus(bool focusVisible) {
  if (!isValid() || inert() || g_focusChanging) {
    return false;
  }
  const bool outer = std::exchange(g_focusChanging, true);
  // Clears the flag on every way out, the early returns included; left set, it would refuse all
  // later focus calls.
  struct Restore {
    bool value;
    ~Restore() { g_focusChanging = value; }
  } restore{outer};

  GuiRegistry& registry = *m_registry;
  const GuiEntity root = document().root().entity();
  FYRNE_ASSERT(registry.valid(root));
  // Fetched anew after every event: handlers may add components and so move this one.
  const auto state = [&]() -> RootNodeState& { return registry.get_or_emplace<RootNodeState>(root); };

  // The path begins with the unfocusable elements passed on the way up. For a label inside a
  // button under the top it becomes label, button, top.
  state().focusPath.clear();
  GuiEntity target = kNullEntity;
  for (GuiEntity at = m_entity; registry.valid(at); at = domParentOf(registry, at)) {
    if (registry.any_of<Tags::Focusable>(at)) {
      target = at;
      break;
    }
    state().focusPath.push_back(at);
  }

  if (!state().focusChain.empty()) {
    const GuiEntity last = state().focusChain.back();
    // The target has focus already, so no blur, focus-out or focus-in is sent; a focus event goes
    // out only if the visible state changes.
    if (last == target) {
      if (registry.any_of<Tags::FocusVisible>(target) != focusVisible) {
        setFocusVisible(registry, target, focusVisible);
        sendFocus(registry, target, focusVisible);
      }
      auto& path = state().focusPath;
      const auto chain = state().focusChain;
      // The chain is stored top first and the path innermost first, hence the reverse iterators.
      path.insert(path.end(), chain.rbegin(), chain.rend());
      return true;
    }
    if (registry.valid(last)) {
      registry.remove<Tags::FocusVisible>(last);
    }
    send(registry, last, events::BlurEvent{});
  }

  // The new chain, the focus target first and the top last.
  std::vector<GuiEntity> added;
  for (GuiEntity at = target; registry.valid(at); at = domParentOf(registry, at)) {
    added.push_back(at);
  }
  state().focusPath.insert(state().focusPath.end(), added.begin(), added.end());
  // Turned top first to line up with focusChain, but only after the path took it innermost first.
  std::reverse(added.begin(), added.end());

  // The part of the new chain that is focused already stays; `kept` of it matches the old chain.
  std::size_t kept = 0;
  // With old chain top, a, b and new chain top, a, c, both counts reach 2: c remains to be added
  // and b leaves.
  std::size_t focused = 0;
  {
    const auto& chain = state().focusChain;
    while (focused < added.size() && registry.any_of<Tags::Focused>(added[focused])) {
      if (focused < chain.size() && chain[focused] == added[focused]) {
        ++kept;
      }
      ++focused;
    }
  }
  added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(focused));

  // Copied out because focusChain is cut only after the focus-out handlers have run. For a null
  // target nothing is kept, so the whole chain leaves.
  const std::vector<GuiEntity> leaving(state().focusChain.begin() + static_cast<std::ptrdiff_t>(std::min(kept, state().focusChain.size())),
                                       state().focusChain.end());
  for (GuiEntity left : leaving) {
    if (registry.valid(left)) {
      // The tag goes before the event, so the handler sees its element as no longer focused.
      registry.remove<Tags::Focused>(left);
    }
    send(registry, left, events::FocusOutEvent{});
  }
  state().focusChain.resize(std::min(kept, state().focusChain.size()));

  for (GuiEntity entered : added) {
    // Chain and tag are updated before the event, so each focus-in handler finds its own element
    // focused, with the elements below it still to come.
    state().focusChain.push_back(entered);
    registry.emplace_or_replace<Tags::Focused>(entered);
    send(registry, entered, events::FocusInEvent{});
  }

  if (target == kNullEntity) {
    return false;
  }
  setFocusVisible(registry, target, focusVisible);
  sendFocus(registry, target, focusVisible);
  return true;
}

bool Element::blur() {
  if (!isValid() || !m_registry->any_of<Tags::Focused>(m_entity) || m_registry->any_of<Tags::Removed>(m_entity)) {
    return false;
  }
  // Focus passes to the parent or its nearest focusable ancestor and keeps the current visible
  // state. The result is that of focus(), so it is false when none of them can take it.
  return parent().focus(m_registry->any_of<Tags::FocusVisible>(m_entity));
}

// Only looks the element up; moving focus there is left to the caller. The search wraps round
// under the root.
Element Element::nextFocusable() const {
  const Element top = root();
  return top.isValid() ? findTabStop<&stepForward>(m_registry, m_entity, top.m_entity) : Element{};
}

Element Element::previousFocusable() const {
  const Element top = root();
  return top.isValid() ? findTabStop<&stepBackward>(m_registry, m_entity, top.m_entity) : Element{};
}

}  // namespace fyrne::gui
