#include <fyrne/Any.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <boost/container/small_vector.hpp>

#include <cstddef>

#include "fyrne/gui/detail/EventSignals.h"

namespace fyrne::gui {

namespace {

// Ancestors a dispatch keeps without allocating; deeper trees spill to the heap.
constexpr std::size_t kInlineAncestors = 128;
using AncestorPath = boost::container::small_vector<Element, kInlineAncestors>;

// Runs one phase on one element. True when a listener stopped the event.
bool runPhase(const Element& element, EventPhase phase, const Any& event, events::GuiEvent& base,
              const bool& stop) {
  const auto* signals = element.registry()->try_get<detail::EventSignals>(element.entity());
  if (signals == nullptr) {
    return false;
  }
  base.current = element;
  base.phase = phase;
  const EventDispatcher& dispatcher = phase == EventPhase::kCapture ? *signals->capture : *signals->targetAndBubble;
  dispatcher.dispatch(event, stop);
  return stop;
}

detail::EventSignals* ensureSignals(const Element& element) {
  if (!element.isValid()) {
    return nullptr;
  }
  return &element.registry()->get_or_emplace<detail::EventSignals>(element.entity());
}

}  // namespace

Element Element::dispatchHeldEvent(const Any& event, events::GuiEvent& base, bool bubbles, bool cancelable) const {
  if (!isValid()) {
    return {};
  }
  bool stop = false;
  base.handledFlag = cancelable ? &stop : nullptr;
  base.target = *this;
  const auto finish = [&base](const Element& stoppedAt) {
    base.handledFlag = nullptr;
    base.current = {};
    base.phase = EventPhase::kNone;
    return stoppedAt;
  };

  AncestorPath ancestors;  // parent first, root last
  if (bubbles) {
    for (Element up = parent(); up.isValid(); up = up.parent()) {
      ancestors.push_back(up);
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      if (runPhase(*it, EventPhase::kCapture, event, base, stop)) {
        return finish(*it);
      }
    }
  }
  if (runPhase(*this, EventPhase::kTarget, event, base, stop)) {
    return finish(*this);
  }
  for (const Element& up : ancestors) {
    if (runPhase(up, EventPhase::kBubble, event, base, stop)) {
      return finish(up);
    }
  }
  return finish({});
}

void Element::connectEventListener(const TypeInfo& type, EventListener<Any>* listener) const {
  if (detail::EventSignals* signals = ensureSignals(*this)) {
    signals->targetAndBubble->connect(type, listener);
  }
}

void Element::connectCaptureListener(const TypeInfo& type, EventListener<Any>* listener) const {
  if (detail::EventSignals* signals = ensureSignals(*this)) {
    signals->capture->connect(type, listener);
  }
}

}  // namespace fyrne::gui
