#pragma once

#include <fyrne/Assert.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/gui/detail/EventBox.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <memory>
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

  // The element's State of type `State`, created on first use: constructed from the element when
  // the State takes one, else default-constructed. An invalid element gets a stand-in kept in a
  // per-type slot whose previous occupant is deleted, so nothing done to it lasts beyond the next
  // such call: callers never keep it.
  template <typename State>
  static State& getOrCreateState(const Element& element) {
    if (!element.isValid()) {
      static std::unique_ptr<State> fallback;
      fallback = makeState<State>(Element{});
      return *fallback;
    }
    GuiRegistry& registry = *element.registry();
    if (auto* present = registry.try_get<ElementStateWrapper<State>>(element.entity())) {
      if (present->instance != nullptr) {
        return *present->instance;
      }
    }
    auto& newStateComp = registry.emplace_or_replace<ElementStateWrapper<State>>(
        element.entity(), ElementStateWrapper<State>{makeState<State>(element)});
    FYRNE_ASSERT(newStateComp.instance != nullptr);
    return *newStateComp.instance;
  }

  // The element's State of type `State`; null when it has none or the element is invalid.
  template <typename State>
  static State* getState(const Element& element) {
    if (!element.isValid()) {
      return nullptr;
    }
    const auto* wrapper = element.registry()->try_get<ElementStateWrapper<State>>(element.entity());
    return wrapper != nullptr ? wrapper->instance.get() : nullptr;
  }

  // The propagation of an event held in `boxed`, whose GuiEvent part is `base`.
  static Element propagate(const Element& element, const Any& boxed, events::GuiEvent& base, bool fullRoute,
                           bool canBeHandled);

  // The element's capture list or its target-and-bubble list; null for a dead element or one
  // without listener lists.
  static const EventDispatcher* listenerList(const Element& element, bool capture);
  // The same, giving a live element its lists when it has none.
  static const EventDispatcher* ensureListenerList(const Element& element, bool capture);

private:
  template <typename State>
  static std::unique_ptr<State> makeState(const Element& element) {
    if constexpr (std::is_constructible_v<State, Element>) {
      return std::make_unique<State>(element);
    } else {
      return std::make_unique<State>();
    }
  }
};

}  // namespace fyrne::gui::detail
