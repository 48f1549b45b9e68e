#pragma once

#include <fyrne/Signal.h>
#include <fyrne/gui/Element.h>

namespace fyrne::gui {

struct ElementType;

// A new element as its tag's set-up function sees it: the element and its type record. The
// hierarchy hooks hand out the element's handler lists (made on first use); they run newest
// first and may change the tree again.
class ElementPrototype {
public:
  // The element must be valid.
  ElementPrototype(const Element& element, const ElementType& type);

  bool isValid() const { return m_element.isValid(); }
  const Element& element() const noexcept { return m_element; }
  const ElementType& type() const noexcept { return *m_type; }

  // (parent, child, index) after a child was appended to or removed from the element.
  Sink<void(Element, Element, int)> onChildAppended() const;
  Sink<void(Element, Element, int)> onChildRemoved() const;
  // (element) after the element was appended or removed.
  Sink<void(Element)> onAppended() const;
  Sink<void(Element)> onRemoved() const;

private:
  Element m_element;
  const ElementType* m_type;
};

}  // namespace fyrne::gui
