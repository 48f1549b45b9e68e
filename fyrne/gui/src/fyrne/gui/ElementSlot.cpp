/*
 * Edits and searches the children of a slot, which pairs an owner with the target element that
 * holds them. Children are recorded twice, as a linked list through DomNodeState and as an indexed
 * ElementSequence, and every edit must keep both in the same order, along with the child count.
 * Edits first take an element out of its old place, then link it, and call attach last, when the
 * structure is complete. Iterators work by index, so a loop survives changes made in its body.
 */
#include <fyrne/Assert.h>
#include <fyrne/StringId.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/DomNodeState.h"
#include "registry/ElementSequence.h"
#include "registry/PropDict.h"
#include "registry/YogaNodeState.h"

namespace fyrne::gui {

using detail::DomNodeState;
using detail::ElementImpl;
using detail::ElementSequence;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;

namespace {

constexpr auto kIdProp = static_cast<PropId>(StringId{"id"}.value);

// An element lays its children out as flex items unless its layouter says otherwise. Its
// layout node is made here when the element has none yet (a parent built before being attached),
// so that the child's node can go into it.
bool isFlexContainer(GuiRegistry& registry, GuiEntity entity) {
  return registry.get_or_emplace<detail::YogaNodeState>(entity).isFlexContainer;
}

}  // namespace

bool Element::Slot::valid() const noexcept { return m_owner.isValid() && m_target.isValid(); }

int Element::Slot::size() const {
  const auto* node = valid() ? m_target.registry()->try_get<DomNodeState>(m_target.entity()) : nullptr;
  return node != nullptr ? node->childCount : 0;
}

Element Element::Slot::front() const {
  const auto* node = valid() ? m_target.registry()->try_get<DomNodeState>(m_target.entity()) : nullptr;
  return node != nullptr ? Element{m_target.registry(), node->firstChild} : Element{};
}

Element Element::Slot::back() const {
  const auto* node = valid() ? m_target.registry()->try_get<DomNodeState>(m_target.entity()) : nullptr;
  return node != nullptr ? Element{m_target.registry(), node->lastChild} : Element{};
}

// Uses the sequence to avoid walking sibling links. It is created by the first append, so a target
// without one has no children to return; a negative or too large index gives an invalid element.
Element Element::Slot::at(int index) const {
  const auto* sequence = valid() ? m_target.registry()->try_get<ElementSequence>(m_target.entity()) : nullptr;
  if (sequence == nullptr || index < 0 || index >= static_cast<int>(sequence->ents.size())) {
    return {};
  }
  return {m_target.registry(), sequence->ents[index]};
}

Element::Slot::Iterator Element::Slot::begin() const {
  const int count = size();
  return {m_target.registry(), m_target.entity(), 0, count};
}

Element::Slot::Iterator Element::Slot::end() const {
  const int count = size();
  return {m_target.registry(), m_target.entity(), count, count};
}

Element Element::Slot::create(TagId tag) const {
  if (!valid()) {
    return {};
  }
  Element element = Element::create(m_target.registry(), tag, m_target.entity());
  append(element);
  return element;
}

void Element::Slot::append(Element element) const {
  if (!valid() || !element.isValid()) {
    return;
  }
  GuiRegistry& registry = *m_target.registry();
  const GuiEntity target = m_target.entity();
  const GuiEntity appended = element.entity();
  // Appending the child that is already last changes nothing, and so must not detach and attach it
  // again.
  if (registry.get<DomNodeState>(target).lastChild == appended) {
    return;
  }
  // Also covers moving a child within the same target: appending a to [a, b, c] first leaves [b,
  // c], then gives [b, c, a] with a at index 2. The links must be null before they are set anew.
  element.removeFromParent();

  auto& appendedNode = registry.get<DomNodeState>(appended);
  FYRNE_ASSERT(appendedNode.prev == detail::kNullEntity);
  FYRNE_ASSERT(appendedNode.next == detail::kNullEntity);
  FYRNE_ASSERT(appendedNode.parent == detail::kNullEntity);
  auto& parentNode = registry.get<DomNodeState>(target);
  appendedNode.parent = target;
  if (parentNode.firstChild == kNullEntity) {
    parentNode.firstChild = appended;
    parentNode.childCount = 1;
  } else {
    FYRNE_ASSERT(parentNode.lastChild != detail::kNullEntity);
    registry.get<DomNodeState>(parentNode.lastChild).next = appended;
    appendedNode.prev = parentNode.lastChild;
    ++parentNode.childCount;
  }
  parentNode.lastChild = appended;
  registry.get_or_emplace<ElementSequence>(target).ents.push_back(appended);

  // The DOM parent is the target, but attach receives the slot's owner, and the two can be
  // different elements. Links, count and sequence are already final here, so the index is the
  // count less one.
  ElementImpl::attach(element, m_owner.entity(), isFlexContainer(registry, target), parentNode.childCount - 1);
}

bool Element::Slot::remove(Element element) const {
  // Entity values mean something only within their own registry, so this must hold before the
  // parent is compared with the target.
  if (!valid() || !element.isValid() || element.registry() != m_target.registry()) {
    return false;
  }
  const auto* node = element.registry()->try_get<DomNodeState>(element.entity());
  return node != nullptr && node->parent == m_target.entity() && element.removeFromParent();
}

void Element::Slot::replace(const Element& old, Element replacement) const {
  if (!valid() || !old.isValid() || old.registry() != m_target.registry() || !replacement.isValid() ||
      replacement == old) {
    return;
  }
  GuiRegistry& registry = *m_target.registry();
  const GuiEntity target = m_target.entity();
  if (registry.get<DomNodeState>(old.entity()).parent != target) {
    return;
  }
  // Must precede reading the index and the sibling links, since the replacement may be a sibling
  // of the old element. Replacing c with a in [a, b, c] first leaves [b, c], where c has index 1;
  // the earlier index 2 would lie past the end.
  replacement.removeFromParent();

  const int index = old.indexInParent();
  auto& oldNode = registry.get<DomNodeState>(old.entity());
  auto& newNode = registry.get<DomNodeState>(replacement.entity());
  // The neighbours are copied before the old node's links are cleared below; afterwards the
  // position would be lost.
  newNode.prev = oldNode.prev;
  newNode.next = oldNode.next;
  newNode.parent = target;

  // The old element keeps its logical parent and is not announced as removed.
  ElementImpl::detach(old);
  oldNode.prev = oldNode.next = oldNode.parent = kNullEntity;

  auto& parentNode = registry.get<DomNodeState>(target);
  // A missing neighbour means the replacement is now at that end of the list, so the parent's own
  // link changes instead. The child count stays, as one child takes the place of another.
  if (newNode.prev == kNullEntity) {
    parentNode.firstChild = replacement.entity();
  } else {
    registry.get<DomNodeState>(newNode.prev).next = replacement.entity();
  }
  if (newNode.next == kNullEntity) {
    parentNode.lastChild = replacement.entity();
  } else {
    registry.get<DomNodeState>(newNode.next).prev = replacement.entity();
  }
  registry.get<ElementSequence>(target).ents[index] = replacement.entity();

  ElementImpl::attach(replacement, m_owner.entity(), isFlexContainer(registry, target), index);
}

void Element::Slot::clear() const {
  if (!valid()) {
    return;
  }
  GuiRegistry& registry = *m_target.registry();
  // The first child is read afresh in each round, so no sibling link is held across a removal that
  // changes the list.
  for (GuiEntity first; (first = registry.get<DomNodeState>(m_target.entity()).firstChild) != kNullEntity;) {
    const bool removed = Element{&registry, first}.removeFromParent();
    FYRNE_ASSERT(removed, "a linked child that is detached");
  }
}

// Searches depth first: each child is tested before its own descendants, and those before the next
// sibling, so the first match in document order wins. The target itself is not tested.
Element Element::Slot::findById(std::string_view id, bool recursive) const {
  if (!valid()) {
    return {};
  }
  const int count = size();
  for (int index = 0; index < count; ++index) {
    const Element child = at(index);
    if (!child.isValid()) {
      continue;
    }
    // Only an id stored in the child's own props is considered. It is converted to a string first,
    // so a value of another type matches if its converted text is equal.
    if (const auto* props = child.registry()->try_get<detail::PropDict>(child.entity())) {
      const auto text = props->find(kIdProp).tryConvert<std::string>();
      if (text.has_value() && *text == id) {
        return child;
      }
    }
    if (recursive) {
      if (Element hit = child.children().findById(id, true); hit.isValid()) {
        return hit;
      }
    }
  }
  return {};
}

Element Element::Slot::Iterator::operator*() const {
  // The target may be gone when the loop's body destroyed it.
  if (m_registry == nullptr || !m_registry->valid(m_target)) {
    return {};
  }
  const auto* sequence = m_registry->try_get<ElementSequence>(m_target);
  // The sequence is read live while the end was fixed when the loop began, so after removals the
  // index can lie past the last child. That step yields an invalid element, which loop bodies must
  // expect.
  if (sequence == nullptr || m_index >= static_cast<int>(sequence->ents.size())) {
    return {};
  }
  return {m_registry, sequence->ents[m_index]};
}

// With an end of 5 and the target destroyed at index 1, the first step goes to 2 and sets the
// flag, and the next jumps to 5. If it goes at index 4, the first step already reaches the end.
Element::Slot::Iterator& Element::Slot::Iterator::operator++() {
  if (m_registry == nullptr || !m_registry->valid(m_target)) {
    // The invalid element is yielded once after the target went, then the loop ends.
    m_index = m_targetGone ? m_end : m_index + 1;
    m_targetGone = true;
  } else {
    ++m_index;
  }
  return *this;
}

}  // namespace fyrne::gui
