#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/Unicode.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/StyleContainer.h>

#include "registry/PropDict.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/PropTargetState.h"
#include "registry/StyleIndex.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace fyrne::gui {

using detail::ElementImpl;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;
using detail::kProp;
using detail::StyleTargetState;

namespace {

// Styles pending in a walk. Styles nest rarely deeper than this, so walks stay off the heap; a
// deeper graph spills to the heap instead of being cut, so every style is visited in order.
using StyleStack = boost::container::small_vector<GuiEntity, StyleTargetState::kMaxStyles>;

// Pushes the live styles of `entity` in entry order, so the last one is popped first. A style
// entity that no longer exists is skipped.
// Pushes the entity's styles; once `limit` styles are pending the rest are left out.
void pushStyles(const GuiRegistry& registry, GuiEntity entity, StyleStack& stack,
                std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  if (const auto* styles = registry.try_get<StyleTargetState>(entity)) {
    for (const auto& entry : styles->styles) {
      if (stack.size() >= limit) {
        return;
      }
      if (registry.valid(entry.style)) {
        stack.push_back(entry.style);
      }
    }
  }
}

// The state lookup of StyleContainer keeps at most this many styles pending, so that a deep
// style sheet stays within the stack's fixed room; styles beyond it are not consulted.
constexpr std::size_t kMaxPendingStyles = StyleTargetState::kMaxStyles;

// Whether the style chain below `style` names `nameId` again. Only the entity being assigned
// can close a loop, and its entries name `nameId`, so the walk ends at the latest there.
bool chainNames(const GuiRegistry& registry, GuiEntity style, std::uint32_t nameId) {
  StyleStack stack{style};
  while (!stack.empty()) {
    const GuiEntity at = stack.back();
    stack.pop_back();
    const auto* styles = registry.try_get<StyleTargetState>(at);
    if (styles == nullptr) {
      continue;
    }
    for (const auto& entry : styles->styles) {
      if (entry.nameId == nameId) {
        return true;
      }
      if (registry.valid(entry.style)) {
        stack.push_back(entry.style);
      }
    }
  }
  return false;
}

// The props styles never supply to `entity`: "style", "id", its own props and the props an
// ancestor forwards or redirects to it while that ancestor has a value.
std::unordered_set<PropId> shadowedProps(const Element& element) {
  std::unordered_set<PropId> shadowed{kProp<"style">, kProp<"id">};
  for (const auto& entry : element.ownProps()) {
    shadowed.insert(entry.id);
  }
  if (const auto* targets = element.registry()->try_get<detail::PropTargetState>(element.entity())) {
    for (const auto& [id, source] : targets->props) {
      if (Element{element.registry(), source.entity}.findPropSource(id).isValid()) {
        shadowed.insert(id);
      }
    }
  }
  return shadowed;
}

// Visits the styles of `element` in read order (the last style first, each followed by its
// own styles) and calls `visit(id, value, style)` once per prop a style supplies.
template <typename Visit>
void walkStyleValues(const Element& element, Visit&& visit) {
  GuiRegistry& registry = *element.registry();
  std::unordered_set<PropId> shadowed = shadowedProps(element);
  StyleStack stack;
  pushStyles(registry, element.entity(), stack);
  while (!stack.empty()) {
    const GuiEntity style = stack.back();
    stack.pop_back();
    if (const auto* props = registry.try_get<detail::PropDict>(style)) {
      // A copy: handlers may write the style's props.
      const std::vector<Element::PropEntry> entries = props->entries();
      for (const auto& entry : entries) {
        if (shadowed.insert(entry.id).second) {
          visit(entry.id, entry.value, style);
        }
      }
    }
    pushStyles(registry, style, stack);
  }
}

}  // namespace

void ElementImpl::applyStyles(Element element, std::span<const std::uint32_t> nameIds) {
  if (!element.isValid()) {
    return;
  }
  element.clearStyles();
  if (nameIds.empty()) {
    return;
  }
  if (nameIds.size() > StyleTargetState::kMaxStyles) {
    getLogger("gui")->debug("{} style names, the first {} are used", nameIds.size(), StyleTargetState::kMaxStyles);
    nameIds = nameIds.first(StyleTargetState::kMaxStyles);
  }
  StyleTargetState state;
  for (std::uint32_t nameId : nameIds) {
    state.styles.push_back({kNullEntity, nameId});
  }
  // The style index resolves the entries and enters this element into each style's targets.
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  registry.emplace<StyleTargetState>(entity, std::move(state));

  for (const auto& entry : registry.get<StyleTargetState>(entity).styles) {
    if (entry.style == entity || chainNames(registry, entry.style, entry.nameId)) {
      registry.remove<StyleTargetState>(entity);
      return;
    }
  }
  walkStyleValues(element, [&](PropId id, const Any& value, GuiEntity style) {
    onPropChanged(element, id, value, style, true);
  });
}

void Element::clearStyles() {
  if (!isValid() || !m_registry->any_of<StyleTargetState>(m_entity)) {
    return;
  }
  walkStyleValues(*this, [&](PropId id, const Any&, GuiEntity style) { ElementImpl::onPropRemoved(*this, id, style); });
  m_registry->remove<StyleTargetState>(m_entity);
}

std::vector<Element> Element::styleSources() const {
  std::vector<Element> sources;
  if (const auto* styles = isValid() ? m_registry->try_get<StyleTargetState>(m_entity) : nullptr) {
    for (const auto& entry : styles->styles) {
      sources.emplace_back(m_registry, entry.style);
    }
  }
  return sources;
}

bool Element::hasStyle(std::string_view name) const {
  const auto* names = isValid() ? getAssignedProp(kProp<"style">).tryGet<StyleNameSet>() : nullptr;
  return names != nullptr && names->contains(name);
}

bool Element::appendStyle(std::string_view name) {
  if (!isValid()) {
    return false;
  }
  StyleNameSet names = styleNames();
  if (!names.add(name)) {
    getLogger("gui")->warn("Style '{}' not added: an element uses at most {} styles", name, StyleNameSet::kCapacity);
    return false;
  }
  setStyleNames(names);
  return true;
}

bool Element::removeStyle(std::string_view name) {
  if (!isValid()) {
    return false;
  }
  StyleNameSet names = styleNames();
  if (!names.remove(name)) {
    return false;
  }
  setStyleNames(names);
  return true;
}

StyleContainer Element::getStyle(std::string_view states) const {
  return isValid() ? StyleContainer(*this, std::string(states)) : StyleContainer{};
}

StyleContainer::StyleContainer(Element element, std::string states)
    : m_element(std::move(element)), m_states(std::move(states)) {
  if (!unicode::isValidUtf8(m_states)) {
    return;
  }
  const char* const begin = m_states.data();
  const char* const end = begin + m_states.size();
  const char* wordStart = nullptr;
  std::size_t words = 0;
  const auto endWord = [&](const char* at) {
    if (wordStart != nullptr) {
      if (m_stateCount < kMaxStates) {
        m_words[m_stateCount++] = {static_cast<std::uint32_t>(wordStart - begin), static_cast<std::uint32_t>(at - begin)};
      }
      ++words;
      wordStart = nullptr;
    }
  };
  for (const char* at = begin; at < end;) {
    const auto decoded = unicode::decodeUtf8CodePoint(at, end);
    if (unicode::isWhiteSpace(decoded.codePoint)) {
      endWord(at);
    } else if (wordStart == nullptr) {
      wordStart = at;
    }
    at = decoded.next;
  }
  endWord(end);
  if (words > kMaxStates) {
    getLogger("gui")->debug("{} style states, the first {} are used", words, kMaxStates);
  }
}

std::string_view StyleContainer::state(std::size_t index) const {
  if (index >= m_stateCount) {
    return {};
  }
  const auto [start, end] = m_words[index];
  return std::string_view(m_states).substr(start, end - start);
}

std::uint32_t StyleContainer::size() const {
  const auto* styles =
      m_element.isValid() ? m_element.registry()->try_get<StyleTargetState>(m_element.entity()) : nullptr;
  return styles != nullptr ? static_cast<std::uint32_t>(styles->styles.size()) : 0;
}

Element StyleContainer::at(std::uint32_t index) const {
  if (index >= size()) {
    return {};
  }
  return {m_element.registry(), m_element.registry()->get<StyleTargetState>(m_element.entity()).styles[index].style};
}

bool StyleContainer::isSet(PropId id) const { return !detail::orDefault(get(id, true), id).empty(); }

const Any& StyleContainer::get(PropId id, bool includeBase) const {
  static const Any kEmpty;
  if (id == PropId{} || id == kProp<"style"> || id == kProp<"id"> || !m_element.isValid()) {
    return kEmpty;
  }
  const GuiRegistry& registry = *m_element.registry();
  const auto* styles = registry.try_get<StyleTargetState>(m_element.entity());
  if (styles == nullptr || styles->styles.empty()) {
    return kEmpty;
  }
  const auto* index = registry.ctx().find<detail::StyleIndex>();
  FYRNE_ASSERT(index != nullptr, "a GUI registry without a style index");

  if (m_stateCount > 0) {
    StyleStack stack;
    pushStyles(registry, m_element.entity(), stack, kMaxPendingStyles);
    while (!stack.empty()) {
      const GuiEntity style = stack.back();
      stack.pop_back();
      const std::uint32_t nameId = registry.get<detail::StyleSourceState>(style).nameId;
      for (std::size_t i = m_stateCount; i > 0; --i) {
        auto it = index->styles.find(detail::StyleIndex::variantId(nameId, state(i - 1)));
        if (it == index->styles.end() || !registry.valid(it->second)) {
          continue;
        }
        if (const Any& value = Element{m_element.registry(), it->second}.getProp(id); !value.empty()) {
          return value;
        }
      }
      pushStyles(registry, style, stack, kMaxPendingStyles);
    }
  }
  if (includeBase || m_stateCount == 0) {
    for (auto it = styles->styles.rbegin(); it != styles->styles.rend(); ++it) {
      if (!registry.valid(it->style)) {
        continue;
      }
      if (const Any& value = Element{m_element.registry(), it->style}.getProp(id); !value.empty()) {
        return value;
      }
    }
  }
  return kEmpty;
}

}  // namespace fyrne::gui
