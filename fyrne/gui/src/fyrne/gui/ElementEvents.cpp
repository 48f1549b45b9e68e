#include <fyrne/Any.h>
#include <fyrne/Assert.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <memory>

#include "registry/DomNodeState.h"
#include "fyrne/gui/EventSignals.h"

namespace fyrne::gui {

namespace detail {

namespace {

// A listening ancestor on a dispatch's route, frozen before the first listener runs. It shares
// the ancestor's lists, so they outlive the ancestor if a listener destroys it; its turn is
// then skipped.
struct PathEntry {
  GuiEntity entity;
  std::shared_ptr<EventDispatcher> capture;
  std::shared_ptr<EventDispatcher> bubble;
};

// Listening ancestors a dispatch keeps without allocating; more spill to the heap.
constexpr std::size_t kInlineAncestors = 128;
using AncestorPath = boost::container::small_vector<PathEntry, kInlineAncestors>;

}  // namespace

Element ElementImpl::propagate(const Element& element, const Any& boxed, events::GuiEvent& base, bool fullRoute,
                               bool canBeHandled) {
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  bool handled = false;
  base.handledFlag = canBeHandled ? &handled : nullptr;
  base.target = element;

  // Runs one list, unless a listener has destroyed its element meanwhile. True once handled;
  // the flag is read only after the whole list ran.
  const auto run = [&](GuiEntity at, EventPhase phase, const EventDispatcher& list) {
    if (!registry.valid(at)) {
      return false;
    }
    base.current = Element(&registry, at);
    base.phase = phase;
    list.dispatch(boxed);
    return handled;
  };

  // Whether the target has lists is decided now; a first listener added meanwhile waits.
  std::shared_ptr<EventDispatcher> targetCapture;
  std::shared_ptr<EventDispatcher> targetBubble;
  if (const auto* signals = registry.try_get<EventSignals>(entity)) {
    targetCapture = signals->capture;
    targetBubble = signals->targetAndBubble;
  }
  const auto runTarget = [&] {
    return targetCapture != nullptr &&
           (run(entity, EventPhase::kTarget, *targetCapture) || run(entity, EventPhase::kTarget, *targetBubble));
  };
  if (!fullRoute) {
    return runTarget() ? element : Element();
  }

  const auto* targetNode = registry.try_get<DomNodeState>(entity);
  FYRNE_ASSERT(targetNode != nullptr);
  AncestorPath path;  // the parent's side first
  for (GuiEntity up = targetNode->parent; up != kNullEntity;) {
    const auto* node = registry.try_get<DomNodeState>(up);
    FYRNE_ASSERT(node != nullptr);
    if (const auto* signals = registry.try_get<EventSignals>(up)) {
      path.push_back({up, signals->capture, signals->targetAndBubble});
    }
    up = node->parent;
  }

  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (run(it->entity, EventPhase::kCapture, *it->capture)) {
      return {&registry, it->entity};
    }
  }
  if (runTarget()) {
    return element;
  }
  for (const PathEntry& entry : path) {
    if (run(entry.entity, EventPhase::kBubble, *entry.bubble)) {
      return {&registry, entry.entity};
    }
  }
  return {};
}

const EventDispatcher* ElementImpl::listenerList(const Element& element, bool capture) {
  if (!element.isValid()) {
    return nullptr;
  }
  const auto* signals = element.registry()->try_get<EventSignals>(element.entity());
  if (signals == nullptr) {
    return nullptr;
  }
  return capture ? signals->capture.get() : signals->targetAndBubble.get();
}

const EventDispatcher* ElementImpl::ensureListenerList(const Element& element, bool capture) {
  if (!element.isValid()) {
    return nullptr;
  }
  const auto& signals = element.registry()->get_or_emplace<EventSignals>(element.entity());
  return capture ? signals.capture.get() : signals.targetAndBubble.get();
}

}  // namespace detail

void Element::connectEventListener(const TypeInfo& type, EventListener<Any>* listener) const {
  if (const EventDispatcher* list = detail::ElementImpl::ensureListenerList(*this, false)) {
    list->connect(type, listener);
  }
}

void Element::connectCaptureListener(const TypeInfo& type, EventListener<Any>* listener) const {
  if (const EventDispatcher* list = detail::ElementImpl::ensureListenerList(*this, true)) {
    list->connect(type, listener);
  }
}

}  // namespace fyrne::gui
