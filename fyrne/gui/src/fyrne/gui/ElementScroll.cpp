/*
 * Keeps an element's scroll position as a current and a target offset in an updater component,
 * which is created on the first scroll. Until then reads fall back to the offset in the transform
 * state, or to zero.
 */
#include <fyrne/gui/Element.h>

#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "fyrne/gui/TransformState.h"

namespace fyrne::gui {

using detail::ScrollUpdaterState;
namespace Tags = detail::Tags;

void Element::setScrollOffset(gfx::Vector2<float> offset, bool immediate) {
  if (!isValid() || !m_registry->any_of<Tags::Scrollable>(m_entity)) {
    return;
  }
  auto* updater = m_registry->try_get<ScrollUpdaterState>(m_entity);
  if (updater != nullptr) {
    updater->target = offset;
  } else {
    const auto* state = m_registry->try_get<detail::TransformState>(m_entity);
    // Starting from the offset already in effect keeps the first animated scroll from jumping.
    // With an offset of (0, 0) and a request for (0, 100), getScrollOffset still gives (0, 0)
    // right after the call; an immediate request gives (0, 100).
    updater = &m_registry->emplace<ScrollUpdaterState>(
        m_entity, ScrollUpdaterState{.current = state != nullptr ? state->scrollOffset : gfx::Vector2<float>{}, .target = offset});
  }
  if (immediate) {
    updater->current = offset;
    m_registry->remove<Tags::ScrollUpdated>(m_entity);
  }
  updater->animated = !immediate;
}

gfx::Vector2<float> Element::getScrollOffset() const {
  if (!isValid()) {
    return {};
  }
  if (const auto* updater = m_registry->try_get<ScrollUpdaterState>(m_entity)) {
    return updater->current;
  }
  const auto* state = m_registry->try_get<detail::TransformState>(m_entity);
  return state != nullptr ? state->scrollOffset : gfx::Vector2<float>{};
}

void Element::scrollIntoView(const gfx::Rect<float>& rect, bool immediate) {
  if (isValid()) {
    // One request is held per element, so a later call replaces one still pending.
    m_registry->emplace_or_replace<Tags::ScrollIntoView>(m_entity, Tags::ScrollIntoView{rect, immediate});
  }
}

void Element::scrollIntoView(bool immediate) { scrollIntoView({{0, 0}, {-1, -1}}, immediate); }

}  // namespace fyrne::gui
