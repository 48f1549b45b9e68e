#pragma once

#include <fyrne/Assert.h>
#include <fyrne/Identifiers.h>
#include <fyrne/Result.h>
#include <fyrne/Signal.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementContextWrapper.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/ContextSignals.h"
#include "registry/ContextSourceState.h"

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
// Takes the element off the path of one type above it: climbs while the entries it leaves have
// neither dependents nor handlers, making empty entries where none were.
void removeDependent(GuiRegistry& registry, GuiEntity entity, TypeId type);

// Lists the type among the element's provided ones; true when it was not there, and then the
// element no longer depends on a provider above it.
bool addProvidedType(const Element& element, TypeId type);

// The sink of the element's handlers for the type, making the element a listener. Listening
// starts with the next attach.
inline Sink<void(Element, Element)> contextSink(const Element& element, TypeId type) {
  return Sink<void(Element, Element)>{
      element.registry()->get_or_emplace<ContextSignals>(element.entity()).entry(type).signal};
}

// Makes the live element the provider of the type with `value`, and publishes it to the
// listeners below (Element::setContext with the type id given).
template <typename T>
ElementContextWrapper<T>& provideContext(const Element& element, TypeId type, T value) {
  GuiRegistry& registry = *element.registry();
  const bool newProvider = addProvidedType(element, type);
  registry.emplace_or_replace<ElementContextWrapper<T>>(element.entity(), ElementContextWrapper<T>{std::move(value)});
  Element provider = element;
  if (newProvider) {
    ElementImpl::setContextSource(provider, element.entity(), type);
  } else {
    provider.publishContextSource(element.entity(), type);
  }
  return registry.get<ElementContextWrapper<T>>(element.entity());
}

// The provider's value of the context; null when the provider has none.
template <typename T>
T* contextValue(const Element& provider) {
  auto* wrapper = provider.isValid() ? provider.registry()->try_get<ElementContextWrapper<T>>(provider.entity()) : nullptr;
  return wrapper != nullptr ? &wrapper->value : nullptr;
}

}  // namespace fyrne::gui::detail

namespace fyrne::gui {

template <typename T>
Result<ElementContextWrapper<T>*> Element::setContext(T value) const {
  if (!isValid()) {
    return Error("Element is invalid!");
  }
  const TypeId type = typeInfo<T>().id;
  FYRNE_ASSERT(type != kInvalidTypeId, "Context is not a valid type");
  return &detail::provideContext(*this, type, std::move(value));
}

template <typename T, typename F>
void Element::modifyContext(F&& change) const {
  Element provider = findContextElement<T>();
  auto* contextWrapper = detail::contextValue<T>(provider);
  FYRNE_ASSERT(contextWrapper != nullptr);
  std::forward<F>(change)(*contextWrapper);
  provider.publishContextSource(provider.m_entity, typeInfo<T>().id);
}

}  // namespace fyrne::gui
