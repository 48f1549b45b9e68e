/*
 * Stores an element's behaviour as components on its registry entity. The setters record the
 * default slot, renderer and layouter, and the handler getters hand out sinks of signal components
 * that come into being when first asked for. A renderer or layouter is emplaced before the layout
 * node is prepared, and a repeated install ends early, so the follow-up work runs once per entity.
 * The constructor, the setters and the getters all assert a valid element first.
 */
#include "fyrne/gui/ElementPrototype.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/DomNodeState.h"
#include "registry/ElementState.h"
#include "registry/HierarchySignals.h"
#include "fyrne/gui/PropSignals.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"

namespace fyrne::gui {

using detail::ElementImpl;
using detail::GuiEntity;
using detail::GuiRegistry;
using detail::kNullEntity;

namespace {

// Default-constructs the component on first use, so a caller can connect a handler or set the slot
// without preparing the entity. The result refers to registry storage, so changes made through it
// stay with the element.
template <typename Component>
Component& component(const ElementPrototype& prototype) {
  FYRNE_ASSERT(prototype.isValid(), "Element prototype is invalid!");
  const Element& element = prototype.element();
  return element.registry()->get_or_emplace<Component>(element.entity());
}

detail::HierarchySignals& hierarchySignals(const ElementPrototype& prototype) {
  return component<detail::HierarchySignals>(prototype);
}

// Emplaces the component unless one is installed already, which must then be the same: a
// renderer and a layouter are set once. True when it was emplaced now.
template <typename Component>
bool installOnce(GuiRegistry& registry, GuiEntity entity, const Component& value) {
  // An equal value installed twice is accepted quietly. A different one trips the assertion and
  // the first stays in place; both cases return false, which tells the setters to skip their
  // follow-up work.
  if (const auto* installed = registry.try_get<Component>(entity)) {
    if (!(*installed == value)) {
      FYRNE_ASSERT(false);
    }
    return false;
  }
  registry.emplace<Component>(entity, value);
  return true;
}

}  // namespace

ElementPrototype::ElementPrototype(const Element& element, const ElementType& type) : m_element(element), m_type(&type) {
  FYRNE_ASSERT(isValid(), "Tried to construct invalid ElementPrototype!");
}

// An invalid slot resets the target to kNullEntity. Otherwise the element itself, an element
// without a parent, or one below this element is accepted.
void ElementPrototype::setDefaultSlot(const Element& slot) const {
  auto& state = component<detail::ElementState>(*this);
  if (!slot.isValid()) {
    state.slotTarget = kNullEntity;
    return;
  }
  // A fresh element may have no DomNodeState yet, so a missing node counts as unplaced just like a
  // null parent. The ancestor check is therefore reached only for elements that already sit in a
  // tree.
  const auto* node = slot.registry()->try_get<detail::DomNodeState>(slot.entity());
  const bool unplaced = node == nullptr || node->parent == kNullEntity;
  if (slot != m_element && !unplaced && !slot.hasAncestor(m_element)) {
    FYRNE_ASSERT(false);  // the slot must be the element, a fresh element or a descendant
  }
  state.slotTarget = slot.entity();
}

void ElementPrototype::setRenderer(const Renderer& renderer) const {
  FYRNE_ASSERT(isValid(), "Element prototype is invalid!");
  GuiRegistry& registry = *m_element.registry();
  const GuiEntity entity = m_element.entity();
  if (!installOnce(registry, entity, renderer)) {
    return;
  }
  // The layout node may not exist yet, as renderer and layouter can be set in either order.
  // Whichever setter comes first creates it.
  registry.get_or_emplace<detail::YogaNodeState>(entity).ensureContext(m_element);
  ElementImpl::invalidateRenderer(m_element, 0, true);
}

void ElementPrototype::setLayouter(const Layouter& layouter) const {
  FYRNE_ASSERT(isValid(), "Element prototype is invalid!");
  GuiRegistry& registry = *m_element.registry();
  const GuiEntity entity = m_element.entity();
  // One of the two callbacks is enough to count as measured. Yoga allows no children under a node
  // with a measure function, hence the exclusion of flex containers.
  const bool measured = layouter.measure != nullptr || layouter.baseline != nullptr;
  FYRNE_ASSERT(!measured || !layouter.isFlexContainer, "Measured element can't be a flex container");
  if (!installOnce(registry, entity, layouter)) {
    return;
  }
  auto& layout = registry.get_or_emplace<detail::YogaNodeState>(entity);
  // Slots read this flag when they attach a child, to decide whether it goes in as a flex item.
  layout.isFlexContainer = layouter.isFlexContainer;
  layout.ensureContext(m_element);
  // Only the presence of each callback is passed on; the functions themselves stay in the Layouter
  // component emplaced above.
  layout.installLayouterCallbacks(layouter.measure != nullptr, layouter.baseline != nullptr);
  if (layouter.baseline != nullptr) {
    detail::ensureTag<detail::Tags::TextNode>(registry, entity);
  }
}

// Handlers are kept per prop id, and set handlers are a separate list from changed handlers: these
// also receive the value, the others just the element and the id.
Sink<void(Element, PropId, const Any&)> ElementPrototype::propSetHandlers(PropId id) const {
  return Sink{component<detail::PropSignals>(*this).lists(id).onSet};
}

Sink<void(Element, PropId)> ElementPrototype::propChangedHandlers(PropId id) const {
  return Sink{component<detail::PropSignals>(*this).lists(id).onChanged};
}

Sink<void(Element, Element, int)> ElementPrototype::onChildAppended() const {
  return Sink{hierarchySignals(*this).onChildAppended()};
}

Sink<void(Element, Element, int)> ElementPrototype::onChildRemoved() const {
  return Sink{hierarchySignals(*this).onChildRemoved()};
}

Sink<void(Element)> ElementPrototype::onAppended() const { return Sink{hierarchySignals(*this).onAppended()}; }

Sink<void(Element)> ElementPrototype::onRemoved() const { return Sink{hierarchySignals(*this).onRemoved()}; }

}  // namespace fyrne::gui
