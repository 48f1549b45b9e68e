/*
 * Routes type-erased events to listeners through one signal per std::type_index. Connecting
 * creates the signal on demand, while dispatching only looks it up, so an event nobody listens for
 * leaves the map unchanged. Destruction is itself dispatched as an event.
 */
#include "fyrne/EventDispatcher.h"

namespace fyrne {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  // Members outlive the destructor body, so m_listeners can still deliver this last event.
  dispatch<EventDispatcherDestroyed>();
}

void EventDispatcher::connect(const TypeInfo& type, EventListener<Any>* listener) const {
  FYRNE_ASSERT(listener != nullptr);
  // The listener has a single m_disconnect, so an earlier connection must end before it is
  // overwritten.
  if (listener->isConnected()) {
    listener->disconnectFromDispatcher();
  }
  const std::type_index typeIndex = type.nativeTypeIndex;
  listener->m_disconnect = [this, typeIndex, listener] { disconnect(typeIndex, listener); };
  FYRNE_ASSERT(type.nativeTypeIndex != typeid(void));
  Delegate<void(const Any&)> delegate;
  delegate.connect<&EventDispatcher::forward<Any, EventListener<Any>>>(listener);
  connectAs<Any>(typeIndex, listener, delegate);
}

void EventDispatcher::dispatch(const Any& event) const {
  // Keyed by the registered type of the value (an optional E counts as E).
  const std::type_index typeIdx = event.type().nativeTypeIndex;
  FYRNE_ASSERT(typeIdx != typeid(void));
  if (const EventSignal* signal = findSignal(typeIdx)) {
    signal->publish(event);
  }
}

void EventDispatcher::dispatch(const Any& event, const bool& stop) const {
  const std::type_index typeIdx = event.type().nativeTypeIndex;
  FYRNE_ASSERT(typeIdx != typeid(void));
  if (const EventSignal* signal = findSignal(typeIdx)) {
    // The flag is captured by reference, so a listener that sets the caller's variable is noticed
    // at the next evaluation.
    signal->collect([&stop] { return stop; }, event);
  }
}

const EventDispatcher::EventSignal* EventDispatcher::findSignal(std::type_index typeIndex) const {
  auto it = m_listeners.find(typeIndex);
  return it != m_listeners.end() ? it->second.get() : nullptr;
}

EventDispatcher::EventSignal& EventDispatcher::signalOf(std::type_index typeIndex) const {
  // For a new key operator[] inserts a null pointer, which is filled in below.
  std::unique_ptr<EventSignal>& signal = m_listeners[typeIndex];
  if (!signal) {
    signal = std::make_unique<EventSignal>(SignalRemoval::kMoveLast);
  }
  return *signal;
}

void EventDispatcher::removeDelegates(std::type_index typeIndex, const void* listener) const {
  Sink{signalOf(typeIndex)}.disconnect(listener);
  Sink{signalOf(typeid(EventDispatcherDestroyed))}.disconnect(listener);
}

}  // namespace fyrne
