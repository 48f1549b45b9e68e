#include "fyrne/gui/ElementPrototype.h"

#include <fyrne/Assert.h>

#include "fyrne/gui/detail/HierarchySignals.h"

namespace fyrne::gui {

namespace {

detail::HierarchySignals& hierarchySignals(const ElementPrototype& prototype) {
  FYRNE_ASSERT(prototype.isValid(), "Element prototype is invalid!");
  const Element& element = prototype.element();
  return element.registry()->get_or_emplace<detail::HierarchySignals>(element.entity());
}

}  // namespace

ElementPrototype::ElementPrototype(const Element& element, const ElementType& type) : m_element(element), m_type(&type) {
  FYRNE_ASSERT(isValid(), "Tried to construct invalid ElementPrototype!");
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
