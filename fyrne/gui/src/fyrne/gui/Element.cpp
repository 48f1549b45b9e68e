/*
 * Implements the element handle, a registry pointer plus an entity, whose data lies in registry
 * components. An element can have two parents: the DOM parent, which holds it in its child list,
 * and the logical parent, which parent() reports; they differ when children are redirected into an
 * inner slot. attach() and detach() do the work around a change of parent (tags, layout nodes,
 * contexts, focus), while removeFromParent() unlinks the node and tells the handlers. Changes are
 * mostly recorded as tags on the entity for later passes instead of being carried out at once.
 */
#include "fyrne/gui/Element.h"

#include <fyrne/Assert.h>
#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/ContextSignals.h"
#include "registry/ElementContexts.h"
#include "registry/DomNodeState.h"
#include "registry/ElementSequence.h"
#include "registry/ElementState.h"
#include "registry/FrameRequest.h"
#include "registry/HierarchySignals.h"
#include "registry/Overlays.h"
#include "registry/PropDict.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"

#include <algorithm>
#include <utility>

namespace fyrne::gui {

using detail::DomNodeState;
using detail::domParentOf;
using detail::ElementSequence;
using detail::ElementImpl;
using detail::ElementState;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::HierarchySignals;
using detail::kNullEntity;
using detail::YogaNodeState;
using detail::ensureTag;
namespace Tags = detail::Tags;

namespace {

constexpr auto kIdProp = static_cast<PropId>(StringId{"id"}.value);

// Runs one of the element's hierarchy handler lists, if it has any.
template <auto List, typename... Args>
void notify(GuiRegistry& registry, GuiEntity at, Args... args) {
  // Entities without handlers cost one lookup. The arguments are passed by value, so handlers get
  // their own Element handles.
  if (auto* signals = registry.try_get<HierarchySignals>(at)) {
    (signals->*List)().publish(args...);
  }
}

}  // namespace

Element Element::create(GuiRegistry* registry, TagId tag, GuiEntity parentHint) {
  FYRNE_ASSERT(registry != nullptr);
  return create(registry, GuiDb::instance().getElementType(tag), parentHint);
}

Element Element::create(GuiRegistry* registry, const ElementType& type, GuiEntity parentHint) {
  FYRNE_ASSERT(registry != nullptr);
  // An unknown tag, or a type without a set-up function, gives an invalid element and creates no
  // entity.
  if (type.id == TagId{} || type.setUp == nullptr) {
    return {};
  }
  const GuiEntity entity = registry->create();
  // A new element counts as removed until it is attached; attach() asserts this tag and takes it
  // off.
  registry->emplace<Tags::Removed>(entity);
  registry->emplace<DomNodeState>(entity);
  // It starts with no logical parent and with itself as slot target, so children go directly into
  // it unless the target is changed.
  registry->emplace<ElementState>(entity, type.id, kNullEntity, entity);
  const Element element{registry, entity};
  // Runs last, because the set-up receives the element and may rely on the components above.
  type.setUp(ElementPrototype{element, type}, parentHint);
  return element;
}

bool Element::isValid() const noexcept { return m_registry != nullptr && m_registry->valid(m_entity); }

std::string Element::id() const {
  if (!isValid()) {
    return {};
  }
  if (const auto* props = m_registry->try_get<detail::PropDict>(m_entity)) {
    if (const auto* text = props->find(kIdProp).tryGet<std::string>()) {
      return *text;
    }
  }
  // Without a string "id" property the entity number stands in, for example "12", so a valid
  // element does not come back nameless.
  return std::to_string(static_cast<std::uint32_t>(m_entity));
}

std::string_view Element::tag() const {
  if (!isValid()) {
    return "INVALID";
  }
  const auto* state = m_registry->try_get<ElementState>(m_entity);
  return state != nullptr ? GuiDb::instance().getElementType(state->tag).name : std::string_view{};
}

Element Element::parent() const {
  if (!isValid()) {
    return {};
  }
  // The logical parent wins. For an element placed in an inner slot this is the owner of the slot,
  // not the inner element that holds the node. A detached element gives an invalid handle.
  if (const auto* state = m_registry->try_get<ElementState>(m_entity)) {
    return {m_registry, state->logicalParent};
  }
  return {m_registry, domParentOf(*m_registry, m_entity)};
}

Element Element::root() const {
  // Climbs by logical parents, so a tree that is not attached under a root node yields an invalid
  // element.
  for (Element at = *this; at.isValid(); at = at.parent()) {
    if (m_registry->any_of<Tags::RootNode>(at.m_entity)) {
      return at;
    }
  }
  return {};
}

Element Element::nextSibling() const {
  const auto* node = isValid() ? m_registry->try_get<DomNodeState>(m_entity) : nullptr;
  return node != nullptr ? Element{m_registry, node->next} : Element{};
}

Element Element::previousSibling() const {
  const auto* node = isValid() ? m_registry->try_get<DomNodeState>(m_entity) : nullptr;
  return node != nullptr ? Element{m_registry, node->prev} : Element{};
}

Element::Slot Element::children() const {
  if (!isValid()) {
    return {};
  }
  const auto* state = m_registry->try_get<ElementState>(m_entity);
  // The first element is the logical owner, the second the one that takes the nodes; they are the
  // same unless the slot target was redirected.
  return {*this, Element{m_registry, state != nullptr ? state->slotTarget : m_entity}};
}

Element::Slot Element::domChildren() const {
  if (!isValid()) {
    return {};
  }
  // A measured node cannot take child nodes.
  const auto* layout = m_registry->try_get<YogaNodeState>(m_entity);
  if (layout != nullptr && layout->isFlexContainer && YGNodeHasMeasureFunc(layout->node())) {
    return {};
  }
  return {*this, *this};
}

int Element::indexInParent() const {
  if (!isValid()) {
    return 0;
  }
  const GuiEntity parentEntity = domParentOf(*m_registry, m_entity);
  const auto* sequence = parentEntity != kNullEntity ? m_registry->try_get<ElementSequence>(parentEntity) : nullptr;
  if (sequence == nullptr) {
    // 0 is also the answer when there is no parent or no entry, so callers must check the parent
    // before they trust the index, as removeFromParent() does.
    return 0;
  }
  auto it = std::find(sequence->ents.begin(), sequence->ents.end(), m_entity);
  return it != sequence->ents.end() ? static_cast<int>(it - sequence->ents.begin()) : 0;
}

bool Element::hasAncestor(const Element& other) const {
  if (!isValid()) {
    return false;
  }
  // Follows DOM parents, unlike root(), so inner elements around a slot count as ancestors too.
  // The element is not its own ancestor.
  for (GuiEntity at = domParentOf(*m_registry, m_entity); m_registry->valid(at); at = domParentOf(*m_registry, at)) {
    if (at == other.m_entity) {
      return true;
    }
  }
  return false;
}

const Document& Element::document() const {
  // A static empty document lets the function return a reference even for a stale handle.
  static const Document kNoDocument;
  const Document* document = isValid() ? m_registry->ctx().find<Document>() : nullptr;
  return document != nullptr ? *document : kNoDocument;
}

Storage* Element::storage() const {
  Storage* const* storage = isValid() ? m_registry->ctx().find<Storage*>() : nullptr;
  return storage != nullptr ? *storage : nullptr;
}

bool Element::removeFromParent() {
  if (!isValid()) {
    return false;
  }
  GuiRegistry& registry = *m_registry;
  const GuiEntity parentEntity = domParentOf(registry, m_entity);
  // The tag also stops re-entry: detach() sets it before it moves the focus, so a nested call for
  // the same element returns false here.
  if (parentEntity == kNullEntity || registry.any_of<Tags::Removed>(m_entity)) {
    return false;
  }
  // Taken while the element is still in the list. The assertion below checks that nothing shifted
  // the list while detach() ran.
  const int index = indexInParent();
  ElementImpl::detach(*this);

  auto& node = registry.get<DomNodeState>(m_entity);
  auto& parentNode = registry.get<DomNodeState>(parentEntity);
  // Closes the gap in the sibling chain. With children A, B, C, removing B links A to C in both
  // directions; removing A makes B the first child.
  if (parentNode.firstChild == m_entity) {
    parentNode.firstChild = node.next;
  }
  if (parentNode.lastChild == m_entity) {
    parentNode.lastChild = node.prev;
  }
  if (node.next != kNullEntity) {
    registry.get<DomNodeState>(node.next).prev = node.prev;
  }
  if (node.prev != kNullEntity) {
    registry.get<DomNodeState>(node.prev).next = node.next;
  }
  auto& ents = registry.get<ElementSequence>(parentEntity).ents;
  FYRNE_ASSERT(index < static_cast<int>(ents.size()) && ents[index] == m_entity);
  ents.erase(ents.begin() + index);
  node.parent = node.prev = node.next = kNullEntity;
  --parentNode.childCount;

  // Cleared before the handlers run, so parent() is already invalid for them; the old value is
  // kept to notify that parent.
  const GuiEntity logicalParent = std::exchange(registry.get<ElementState>(m_entity).logicalParent, kNullEntity);

  const Element parentElement{m_registry, parentEntity};
  // The handlers run once links, list and count agree again. The element's own come first, then
  // the DOM parent's, then those of a different logical parent.
  notify<&HierarchySignals::onRemoved>(registry, m_entity, *this);
  notify<&HierarchySignals::onChildRemoved>(registry, parentEntity, parentElement, *this, index);
  if (logicalParent != kNullEntity && logicalParent != parentEntity) {
    // The index is the position among the DOM parent's children, also for the logical parent.
    notify<&HierarchySignals::onChildRemoved>(registry, logicalParent, Element{m_registry, logicalParent}, *this, index);
  }
  return true;
}

void Element::replaceSelf(const Element& other) {
  if (!isValid() || other == *this) {
    return;
  }
  const Element parentElement{m_registry, domParentOf(*m_registry, m_entity)};
  // The slot is built on the DOM parent for both roles, so the swap happens where the node really
  // sits.
  Slot{parentElement, parentElement}.replace(*this, other);
}

// Expects an element whose DOM parent link is already set, since the parent is read from it, and
// which still carries the Removed tag.
void ElementImpl::attach(Element element, GuiEntity logicalParent, bool parentIsFlexContainer, int index) {
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  FYRNE_ASSERT(registry.any_of<Tags::Removed>(entity));
  if (registry.remove<Tags::Removed>(entity) > 0) {
    registry.emplace<Tags::NewlyAppended>(entity);
    // The tag may already exist, because invalidateState() also works on detached elements; its
    // collected bits are then kept.
    registry.get_or_emplace<Tags::ElementStateInvalidated>(entity);
  }

  const GuiEntity parentEntity = domParentOf(registry, entity);
  auto& layout = registry.get_or_emplace<YogaNodeState>(entity);
  layout.isFlexChild = parentIsFlexContainer;
  if (parentIsFlexContainer) {
    auto* parentLayout = registry.try_get<YogaNodeState>(parentEntity);
    FYRNE_ASSERT(parentLayout != nullptr, "a flex container without a layout node");
    // In a flex container the child's node joins the parent's Yoga tree and is laid out with it.
    parentLayout->insertChild(layout, index);
  } else {
    // Otherwise the child is the root of its own Yoga tree. No parent node hears of its changes,
    // so a callback on the node reports when it becomes dirty.
    layout.ensureContext(element);
    layout.installDirtiedCallback();
    Element{&registry, parentEntity}.invalidateLayout();
    // A flex child takes no mark from the line above, so when it does not lay its children out
    // either (a measured element), the new child is marked as the layout root it is;
    // otherwise it would wait until the parent's container is laid out again.
    const auto* parentLayout = registry.try_get<YogaNodeState>(parentEntity);
    const auto* parentLayouter = registry.try_get<ElementPrototype::Layouter>(parentEntity);
    if (parentLayout != nullptr && parentLayout->isFlexChild &&
        (parentLayouter == nullptr || parentLayouter->layoutChildren == nullptr)) {
      ensureTag<Tags::LayoutInvalidated>(registry, entity);
    }
  }

  // Stored before contexts are resolved and handlers run, so parent() already gives the new parent
  // to both.
  registry.get<ElementState>(entity).logicalParent = logicalParent;
  if (registry.any_of<detail::ContextSignals>(entity)) {
    detail::resolveContexts(element);
  }

  notify<&HierarchySignals::onAppended>(registry, entity, element);
  if (parentEntity != kNullEntity) {
    notify<&HierarchySignals::onChildAppended>(registry, parentEntity, Element{&registry, parentEntity}, element,
                                               index);
    ensureTag<Tags::SortOrderInvalidated>(registry, parentEntity);
  }
  // An element in a redirected slot is announced to both parents, and both have their children
  // sorted again.
  if (logicalParent != kNullEntity && logicalParent != parentEntity) {
    notify<&HierarchySignals::onChildAppended>(registry, logicalParent, Element{&registry, logicalParent}, element,
                                               index);
    ensureTag<Tags::SortOrderInvalidated>(registry, logicalParent);
  }
}

// Undoes the work of attach() but leaves the links alone; removeFromParent() cuts them afterwards.
void ElementImpl::detach(Element element) {
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  FYRNE_ASSERT(!registry.any_of<Tags::Removed>(entity));
  // Set first, so that the element already counts as inert while overlays, focus and contexts are
  // released.
  registry.emplace<Tags::Removed>(entity);
  detail::releaseOverlays(element);
  if (registry.any_of<Tags::Focused>(entity)) {
    // Focus passes to the parent with the same visibility. This works only while the logical
    // parent is still set, so the links must not be cut earlier.
    element.parent().focus(registry.any_of<Tags::FocusVisible>(entity));
  }
  if (registry.any_of<detail::ContextSignals>(entity)) {
    detail::releaseContexts(element);
  }

  const GuiEntity parentEntity = domParentOf(registry, entity);
  auto* layout = registry.try_get<YogaNodeState>(entity);
  if (layout != nullptr && layout->isFlexChild) {
    if (auto* parentLayout = registry.try_get<YogaNodeState>(parentEntity)) {
      parentLayout->removeChild(*layout);
    }
  } else {
    if (layout != nullptr) {
      // A detached layout root must no longer report changes of its node.
      layout->clearDirtiedCallback();
    }
    Element{&registry, parentEntity}.invalidateLayout();
  }
}

void Element::invalidateState(std::uint32_t flags) {
  if (isValid()) {
    // Bits pile up until delivery: calls with 1 and then 4 leave 5. A call with 0 still adds the
    // tag, so the element is delivered with an empty mask.
    m_registry->get_or_emplace<Tags::ElementStateInvalidated>(m_entity).changeMask |= flags;
  }
}

void Element::invalidateLayout() {
  if (!isValid()) {
    return;
  }
  // What the element shows changed (its content, a loaded picture), even where its box keeps
  // its size and no layout runs: the window draws it again.
  detail::damageElement(*m_registry, m_entity);
  const auto* layout = m_registry->try_get<YogaNodeState>(m_entity);
  // Yoga lets only nodes with a measure function be marked dirty by hand, hence the check.
  if (layout != nullptr && YGNodeHasMeasureFunc(layout->node())) {
    const auto fixed = [](YGValue value) { return value.unit == YGUnitPoint || value.unit == YGUnitPercent; };
    // New content matters to the box only if a side depends on it. A node 100 points wide with
    // automatic height is marked; one of 100 points by 50 percent is not.
    if (!fixed(YGNodeStyleGetWidth(layout->node())) || !fixed(YGNodeStyleGetHeight(layout->node()))) {
      YGNodeMarkDirty(layout->node());
    }
  }
  // A layout root is recomputed by the layout pass. So is a flex child that places its own
  // children (a list, a positioner): its flex container only recomputes it when its size may
  // change, and a fixed-size one would otherwise never place its children again.
  const auto* layouter = m_registry->try_get<ElementPrototype::Layouter>(m_entity);
  if (layout == nullptr || !layout->isFlexChild || (layouter != nullptr && layouter->layoutChildren != nullptr)) {
    ensureTag<Tags::LayoutInvalidated>(*m_registry, m_entity);
  }
}

bool Element::isLayoutDirty() const {
  if (!isValid()) {
    return false;
  }
  const auto* layout = m_registry->try_get<YogaNodeState>(m_entity);
  // Either source is enough: the Yoga node for flex layout, the tag for layout roots and elements
  // that place their own children.
  return (layout != nullptr && layout->needsLayout()) || m_registry->any_of<Tags::LayoutInvalidated>(m_entity);
}

void ElementImpl::invalidateRenderer(const Element& element, std::uint32_t flags, bool sizeChanged) {
  // Elements without a renderer take no tags. For the others the flags add up, and a size change
  // gets a tag of its own.
  if (!element.isValid() || !element.registry()->any_of<ElementPrototype::Renderer>(element.entity())) {
    return;
  }
  GuiRegistry& registry = *element.registry();
  registry.get_or_emplace<Tags::RendererStateInvalidated>(element.entity()).flags |= flags;
  if (sizeChanged) {
    ensureTag<Tags::RendererSizeInvalidated>(registry, element.entity());
  }
}

bool Element::inert() const {
  // A stale handle takes no input.
  if (!isValid()) {
    return true;
  }
  // One blocking tag on the element or any DOM ancestor is enough, so disabling a panel makes
  // everything in it inert.
  for (GuiEntity at = m_entity; m_registry->valid(at); at = domParentOf(*m_registry, at)) {
    if (m_registry->any_of<Tags::Disabled, Tags::Removed, Tags::Undisplayed, Tags::Invisible>(at)) {
      return true;
    }
  }
  // A detached tree has met a Removed tag in the loop, so an element that gets here must hang
  // under a root.
  FYRNE_ASSERT(root().isValid());
  FYRNE_ASSERT(document().root().isValid());
  return false;
}

bool Element::displayed() const {
  if (!isValid()) {
    return false;
  }
  for (GuiEntity at = m_entity; m_registry->valid(at); at = domParentOf(*m_registry, at)) {
    if (m_registry->any_of<Tags::Removed, Tags::Undisplayed, Tags::Invisible>(at)) {
      return false;
    }
    // The walk ends with success at the first root node; running out of parents without one means
    // not displayed. Disabled is not tested, so a disabled element can be displayed and inert at
    // once.
    if (m_registry->any_of<detail::RootNodeState>(at)) {
      return true;
    }
  }
  return false;
}

// These queries read the element's own tags and ignore its ancestors: a child of a disabled
// element can answer false to disabled() and still be inert(). A stale handle answers false to all
// of them.
bool Element::activated() const { return isValid() && m_registry->any_of<Tags::Activated>(m_entity); }
bool Element::focused() const { return isValid() && m_registry->any_of<Tags::Focused>(m_entity); }
bool Element::focusedVisible() const { return isValid() && m_registry->any_of<Tags::FocusVisible>(m_entity); }
bool Element::hovered() const { return isValid() && m_registry->any_of<Tags::Hovered>(m_entity); }
bool Element::dragged() const { return isValid() && m_registry->any_of<Tags::Dragged>(m_entity); }
bool Element::disabled() const { return isValid() && m_registry->any_of<Tags::Disabled>(m_entity); }
bool Element::newlyAppended() const { return isValid() && m_registry->any_of<Tags::NewlyAppended>(m_entity); }
bool Element::rendered() const { return isValid() && m_registry->any_of<Tags::Rendered>(m_entity); }

}  // namespace fyrne::gui
