#pragma once

#include <fyrne/Assert.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/EventBox.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <type_traits>
#include <utility>

namespace fyrne::gui::detail {

// The element operations behind the handle's event members: the propagation of an event
// through the element tree and the element's two listener lists.
struct ElementImpl {
  // Dispatches a copy of `event` at the live `element`: with the full route, capture from the
  // listening ancestor nearest the root down to the parent, the element's own capture then
  // bubble lists (the target phase), then bubble from the parent up; otherwise the element's
  // two lists only. A type that can be handled gives its listeners a flag, and the dispatch
  // ends after the first list in which a listener set it; every listener of that list runs.
  // Returns the element whose list handled the event, or the invalid element.
  template <typename E>
  static Element dispatchEvent(const Element& element, E event, bool fullRoute, bool canBeHandled) {
    static_assert(std::is_base_of_v<events::GuiEvent, E>, "GUI events begin with their GuiEvent part");
    FYRNE_ASSERT(element.isValid());
    EventBox<E> box(std::move(event));
    return propagate(element, box.held(), box.event(), fullRoute, canBeHandled);
  }

  // The propagation of an event held in `boxed`, whose GuiEvent part is `base`.
  static Element propagate(const Element& element, const Any& boxed, events::GuiEvent& base, bool fullRoute,
                           bool canBeHandled);

  // The element's capture list or its target-and-bubble list; null for a dead element or one
  // without listener lists.
  static const EventDispatcher* listenerList(const Element& element, bool capture);
  // The same, giving a live element its lists when it has none.
  static const EventDispatcher* ensureListenerList(const Element& element, bool capture);
};

}  // namespace fyrne::gui::detail
