#pragma once

#include <fyrne/Any.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/EventListener.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <optional>
#include <type_traits>
#include <utility>

namespace fyrne::gui {

// How an event type travels through the element tree, and the functions that let code holding
// the event only as an Any (the scripts) dispatch it, listen for it and reach its GuiEvent
// part. One static record per event type, filled by GuiDb::registerEvent before the freeze and
// only read afterwards.
struct GuiEventInfo {
  const TypeInfo* type = &TypeInfo::invalid();
  // True: the full route (capture, target, bubble); false: only the target's own lists. Types
  // without a filled record (the DOM's internal drag notices) stay at their target.
  bool bubbles = false;
  // True: the event can be handled; its listeners get a flag, and the dispatch ends after the
  // list in which one of them set it.
  bool cancelable = false;
  // Connects a listener for the target and bubble phases; nothing on an invalid element.
  void (*connect)(const Element& element, EventListener<Any>* listener) = nullptr;
  // Dispatches the event held in the Any (or in an engaged optional there); for anything else
  // nothing is dispatched and the invalid element is returned.
  Element (*dispatch)(const Element& element, const Any& event) = nullptr;
  // The held event's GuiEvent part (inside the Any), or null.
  events::GuiEvent* (*castErasedToBase)(const Any* event) = nullptr;
  // The element type whose registration scope registered the event; the invalid one when none.
  const ElementType* owner = &ElementType::invalid();

  // The record of every type that is no GUI event: a null dispatch marks it.
  static const GuiEventInfo& invalid();
};

// The record of E's value, found through its type's metadata; invalid() for other values.
const GuiEventInfo& findGuiEventInfo(const Any& value);
// The record of the event type; invalid() for other types.
const GuiEventInfo& findGuiEventInfo(const TypeInfo& type);

namespace detail {

// The record of event type E.
template <typename E>
GuiEventInfo& guiEventInfo() {
  static GuiEventInfo record;
  return record;
}

template <typename E>
events::GuiEvent* castErasedToBase(const Any* event) {
  return Any::tryGet<E>(const_cast<Any*>(event));
}

template <typename E>
Element dispatchErased(const Element& element, const Any& event) {
  const E* held = Any::tryGet<E>(&event);
  if (held == nullptr) {
    return {};  // an empty optional or another type: no event to dispatch
  }
  return element.dispatchEvent(*held);
}

// Connects to the element's target-and-bubble list; nothing for a dead element.
template <typename E>
void connectErased(const Element& element, EventListener<Any>* listener) {
  if (const EventDispatcher* list = ElementImpl::ensureListenerList(element, false)) {
    list->connect<E>(listener);
  }
}

}  // namespace detail

template <typename E>
Element Element::dispatchEvent(E event) const {
  if (!isValid()) {
    return {};
  }
  const GuiEventInfo& info = detail::guiEventInfo<E>();
  return detail::ElementImpl::dispatchEvent(*this, std::move(event), info.bubbles, info.cancelable);
}

}  // namespace fyrne::gui
