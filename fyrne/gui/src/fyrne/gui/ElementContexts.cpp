/*
 * Tells an element that the source of one context type has changed, and passes the news on
 * recursively to the dependents listed for that type. One entry point stops where the source is
 * already the same, the other publishes regardless.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/ContextSignals.h"

#include <vector>

namespace fyrne::gui {

void detail::ElementImpl::setContextSource(Element element, GuiEntity source, TypeId type) {
  element.setSource(source, type, false);
}

void Element::publishContextSource(detail::GuiEntity source, TypeId type) { setSource(source, type, true); }

void Element::setSource(detail::GuiEntity source, TypeId type, bool always) {
  if (!isValid()) {
    return;
  }
  const auto* signals = m_registry->try_get<detail::ContextSignals>(m_entity);
  auto* entry = signals != nullptr ? signals->find(type) : nullptr;
  if (entry == nullptr || (!always && entry->source == source)) {
    return;
  }
  // Stored before publishing, so that a handler reading the entry finds the new source.
  entry->source = source;
  entry->signal.publish(*this, Element{m_registry, source});
  // A copy: handlers may change the paths.
  const std::vector<detail::GuiEntity> dependents = entry->dependents;
  for (detail::GuiEntity dependent : dependents) {
    if (m_registry->any_of<detail::ContextSignals>(dependent)) {
      Element{m_registry, dependent}.setSource(source, type, always);
    }
  }
}

}  // namespace fyrne::gui
