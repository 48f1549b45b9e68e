/*
 * Lets an element hand props on to a descendant, by forwarding or by redirecting. Each link is
 * recorded twice: the source element lists its targets, and the target's PropTargetState names the
 * one element it gets the prop from. A forwarded value yields to the target's own, while a
 * redirect removes the target's own value first. The public calls check the target and all ids
 * before any link is written, then the Checked methods do the work for one id.
 */
#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/PropForwarderState.h"
#include "registry/PropRedirecterState.h"
#include "registry/PropTargetState.h"

#include <algorithm>

namespace fyrne::gui {

using detail::ElementImpl;
using detail::PropForwarderState;
using detail::PropRedirecterState;
using detail::PropTargetState;

namespace {

constexpr std::string_view kForwardRefusal = "Props can only be forwarded to children";
constexpr std::string_view kRedirectRefusal = "Props can only be redirected to children!";

bool redirects(const detail::GuiRegistry& registry, detail::GuiEntity entity, PropId id) {
  const auto* redirecter = registry.try_get<PropRedirecterState>(entity);
  return redirecter != nullptr && redirecter->props.contains(id);
}

bool forwards(const detail::GuiRegistry& registry, detail::GuiEntity entity, PropId id) {
  const auto* forwarder = registry.try_get<PropForwarderState>(entity);
  return forwarder != nullptr && forwarder->props.contains(id);
}

// Scripts can ask for these, so they are refused with a warning rather than asserted.
void refuse(std::string_view message) { getLogger("gui")->warn("{}", message); }

}  // namespace

bool Element::checkPropTarget(const Element& target, std::string_view refusal) const {
  if (!isValid() || !target.isValid() || target == *this) {
    return false;
  }
  // Any descendant passes, not just direct children. An invalid element or the element itself is
  // turned down above without a warning.
  if (!target.hasAncestor(*this)) {
    refuse(refusal);
    return false;
  }
  return true;
}

// Forwarding and unforwarding need a descendant and none of the props redirected.
bool Element::mayForward(std::span<const PropId> ids, const Element& target) const {
  if (!checkPropTarget(target, kForwardRefusal)) {
    return false;
  }
  // One redirected id refuses the whole call: for ids a and b with only b redirected, a is not
  // forwarded either.
  if (std::ranges::any_of(ids, [&](PropId id) { return redirects(*m_registry, m_entity, id); })) {
    refuse(kForwardRefusal);
    return false;
  }
  return true;
}

void Element::forward(PropId id, const Element& target) { forward(std::span(&id, 1), target); }

void Element::forward(std::span<const PropId> ids, const Element& target) {
  if (mayForward(ids, target)) {
    for (PropId id : ids) {
      forwardChecked(id, target);
    }
  }
}

void Element::forwardChecked(PropId id, const Element& target) {
  if (id == PropId{}) {
    return;
  }
  auto& sources = m_registry->get_or_emplace<PropTargetState>(target.m_entity).props;
  if (sources.contains(id)) {
    return;  // it receives the prop from some element already
  }
  // False marks the link as forwarded, not redirected; unforwardChecked() relies on this to leave
  // redirects alone.
  sources[id] = {m_entity, false};
  m_registry->get_or_emplace<PropForwarderState>(m_entity).props[id].push_back(target.m_entity);
  // The target hears of the current value at once, unless it has its own, which takes precedence.
  if (const Element source = findPropSource(id); source.isValid() && !target.hasOwnProp(id)) {
    // A copy: the walk may write the source's props again.
    const Any value = getAssignedProp(id);
    ElementImpl::onPropChanged(target, id, value, m_entity, true);
  }
}

void Element::unforward(PropId id, const Element& target) { unforward(std::span(&id, 1), target); }

void Element::unforward(std::span<const PropId> ids, const Element& target) {
  if (mayForward(ids, target)) {
    for (PropId id : ids) {
      unforwardChecked(id, target);
    }
  }
}

void Element::unforwardChecked(PropId id, const Element& target) {
  auto* sources = m_registry->try_get<PropTargetState>(target.m_entity);
  if (id == PropId{} || sources == nullptr) {
    return;
  }
  auto it = sources->props.find(id);
  // Only a link that this element made by forwarding is undone; one from another element stays.
  if (it == sources->props.end() || it->second.redirected || it->second.entity != m_entity) {
    return;
  }
  sources->props.erase(it);
  auto* forwarder = m_registry->try_get<PropForwarderState>(m_entity);
  FYRNE_ASSERT(forwarder != nullptr && forwarder->props.contains(id), "a forward target without the forwarder's list");
  std::erase(forwarder->props[id], target.m_entity);
  // The target loses a value only if this element supplied one and the target's own did not hide
  // it.
  if (isPropSet(id) && !target.hasOwnProp(id)) {
    ElementImpl::onPropRemoved(target, id, m_entity);
  }
}

void Element::redirect(PropId id, const Element& target, bool keepLocal) {
  if (!checkPropTarget(target, kRedirectRefusal)) {
    return;
  }
  // For one element, a prop that is forwarded cannot be redirected as well; mayForward() refuses
  // the opposite order.
  if (forwards(*m_registry, m_entity, id)) {
    refuse(kRedirectRefusal);
    return;
  }
  redirectChecked(id, target, keepLocal);
}

void Element::redirect(std::span<const PropId> ids, const Element& target) {
  if (!checkPropTarget(target, kRedirectRefusal)) {
    return;
  }
  if (std::ranges::any_of(ids, [&](PropId id) { return forwards(*m_registry, m_entity, id); })) {
    refuse(kRedirectRefusal);
    return;
  }
  for (PropId id : ids) {
    redirectChecked(id, target, false);
  }
}

void Element::redirectChecked(PropId id, const Element& target, bool keepLocal) {
  if (id == PropId{}) {
    return;
  }
  m_registry->get_or_emplace<PropRedirecterState>(m_entity).props[id] = {target.m_entity, keepLocal};
  // Replaces whatever source the target had for this prop, so the latest redirect wins, whereas
  // forwardChecked() keeps the first source.
  m_registry->get_or_emplace<PropTargetState>(target.m_entity).props[id] = {m_entity, true};
  // Must come before the notices below, which depend on whether an own value was lost. If this
  // element has the prop set, the target changes to that value; if not, it is told of a removal
  // only when it had its own. With neither, nothing is sent.
  const bool hadOwn = ElementImpl::removeOwnProp(target, id);
  if (isPropSet(id)) {
    const Any value = getAssignedProp(id);
    ElementImpl::onPropChanged(target, id, value, m_entity, true);
  } else if (hadOwn) {
    ElementImpl::onPropRemoved(target, id, m_entity);
  }
}

}  // namespace fyrne::gui
