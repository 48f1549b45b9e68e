/*
 * Keeps, for each context type, a chain of dependents from every listening element up to the
 * element that provides it. resolveContexts builds the chains and hands the found providers to the
 * element, removeDependent takes one down again, and releaseContexts does so for each type
 * listened to. All of them climb by contextParent, so the parent or anchor must still be in place
 * when a chain is released, or the climb misses the entries made earlier.
 */
#include "registry/ElementContexts.h"

#include "registry/DependencyState.h"
#include "registry/DomNodeState.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

namespace {

// The types the element listens to (or passes on) and does not provide itself.
std::vector<TypeId> listenedTypes(const GuiRegistry& registry, GuiEntity entity) {
  // Collected into a list of its own, because the callers add ContextSignals to other elements
  // while they go through the types.
  std::vector<TypeId> types;
  const auto* signals = registry.try_get<ContextSignals>(entity);
  if (signals == nullptr) {
    return types;
  }
  const auto* provided = registry.try_get<ContextSourceState>(entity);
  for (const auto& [type, entry] : signals->types) {
    if (provided == nullptr || !provided->provides(type)) {
      types.push_back(type);
    }
  }
  return types;
}

}  // namespace

GuiEntity contextParent(const GuiRegistry& registry, GuiEntity entity) {
  // The anchor wins even when the element also has a DOM parent.
  if (const auto* dependency = registry.try_get<DependencyState>(entity); dependency != nullptr && dependency->anchor != kNullEntity) {
    return dependency->anchor;
  }
  const auto* node = registry.try_get<DomNodeState>(entity);
  return node != nullptr ? node->parent : kNullEntity;
}

void resolveContexts(const Element& element) {
  GuiRegistry& registry = *element.registry();
  std::vector<std::pair<TypeId, GuiEntity>> found;
  for (TypeId type : listenedTypes(registry, element.entity())) {
    GuiEntity below = element.entity();
    // `below` is the element the path came through, and it is what gets entered at `at`, not the
    // listener itself. The climb ends at the provider, or past the top where the parent is no
    // longer a valid entity.
    for (GuiEntity at = contextParent(registry, below); registry.valid(at); below = at, at = contextParent(registry, at)) {
      auto& dependents = registry.get_or_emplace<ContextSignals>(at).entry(type).dependents;
      // The dependents stay sorted and free of duplicates, so several listeners under one child
      // share a single entry.
      if (auto it = std::lower_bound(dependents.begin(), dependents.end(), below); it == dependents.end() || *it != below) {
        dependents.insert(it, below);
      }
      if (const auto* provided = registry.try_get<ContextSourceState>(at); provided != nullptr && provided->provides(type)) {
        found.emplace_back(type, at);
        break;
      }
    }
  }
  // Providers are set only after all paths are complete, so nothing this call sets off can disturb
  // a climb under way.
  for (const auto& [type, provider] : found) {
    ElementImpl::setContextSource(element, provider, type);
  }
}

void removeDependent(GuiRegistry& registry, GuiEntity entity, TypeId type) {
  GuiEntity below = entity;
  for (GuiEntity at = contextParent(registry, below); registry.valid(at); below = at, at = contextParent(registry, at)) {
    auto& entry = registry.get_or_emplace<ContextSignals>(at).entry(type);
    if (auto it = std::lower_bound(entry.dependents.begin(), entry.dependents.end(), below);
        it != entry.dependents.end() && *it == below) {
      entry.dependents.erase(it);
    }
    // An element that still has dependents or handlers needs its own entry further up, so the path
    // above it must stay.
    if (!entry.dependents.empty() || !entry.signal.empty()) {
      break;
    }
  }
}

void releaseContexts(const Element& element) {
  GuiRegistry& registry = *element.registry();
  for (TypeId type : listenedTypes(registry, element.entity())) {
    removeDependent(registry, element.entity(), type);
  }
}

bool addProvidedType(const Element& element, TypeId type) {
  GuiRegistry& registry = *element.registry();
  auto& types = registry.get_or_emplace<ContextSourceState>(element.entity()).types;
  const auto at = std::lower_bound(types.begin(), types.end(), type);
  if (at != types.end() && *at == type) {
    return false;
  }
  types.insert(at, type);
  // The old path has to go now: once the type is listed as provided, listenedTypes leaves it out
  // and a later detach would not remove it.
  if (registry.any_of<ContextSignals>(element.entity())) {
    removeDependent(registry, element.entity(), type);
  }
  return true;
}

}  // namespace fyrne::gui::detail

namespace fyrne::gui {

Element Element::contextParent() const {
  return isValid() ? Element{m_registry, detail::contextParent(*m_registry, m_entity)} : Element{};
}

}  // namespace fyrne::gui
