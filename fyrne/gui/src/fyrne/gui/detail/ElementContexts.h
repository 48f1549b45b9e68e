#pragma once

#include <fyrne/Identifiers.h>
#include <fyrne/Signal.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementContextWrapper.h>

#include "fyrne/gui/detail/ContextSignals.h"
#include "fyrne/gui/detail/ContextSourceState.h"

#include <algorithm>
#include <utility>

namespace fyrne::gui::detail {

// The context bookkeeping of the DOM: providers, listeners and the paths between them.

// The element the contexts of `entity` come from: the anchor of an overlay root, else the
// DOM parent.
GuiEntity contextParent(const GuiRegistry& registry, GuiEntity entity);

// On attach: registers the path from the element up to the provider of every type it listens
// to and does not provide (also when none is found), then sets the providers found.
void resolveContexts(const Element& element);
// On detach: takes the element off the paths above it, as far as nothing else needs them.
void releaseContexts(const Element& element);

// The sink of the element's handlers for the type, making the element a listener. Listening
// starts with the next attach.
inline Sink<void(Element, Element)> contextSink(const Element& element, TypeId type) {
  return Sink<void(Element, Element)>{
      element.registry()->get_or_emplace<ContextSignals>(element.entity()).entry(type).signal};
}

// Makes the element the provider of the type with `value`, and publishes it to the listeners
// below.
template <typename T>
void provideContext(const Element& element, TypeId type, T value) {
  GuiRegistry& registry = *element.registry();
  registry.emplace_or_replace<ElementContextWrapper<T>>(element.entity(), ElementContextWrapper<T>{std::move(value)});
  auto& types = registry.get_or_emplace<ContextSourceState>(element.entity()).types;
  if (auto it = std::lower_bound(types.begin(), types.end(), type); it == types.end() || *it != type) {
    types.insert(it, type);
  }
  Element{element}.publishContextSource(element.entity(), type);
}

// The provider's value of the context; null when the provider has none.
template <typename T>
T* contextValue(const Element& provider) {
  auto* wrapper = provider.isValid() ? provider.registry()->try_get<ElementContextWrapper<T>>(provider.entity()) : nullptr;
  return wrapper != nullptr ? &wrapper->value : nullptr;
}

}  // namespace fyrne::gui::detail
