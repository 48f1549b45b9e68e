#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseMap.h"
#include "fyrne/EventListener.h"
#include "fyrne/Hash.h"
#include "fyrne/Signal.h"
#include "fyrne/TypeInfo.h"

namespace fyrne {

namespace detail {

// Type indexes hash by the run-time type name, which is what their equality compares.
struct TypeIndexHash {
  std::uint64_t operator()(std::type_index index) const noexcept { return fnv1a64(std::string_view(index.name())); }
};

}  // namespace detail

// Delivers events synchronously to the listeners of the event's type. An event is a value of
// a registered type held in a fyrne::Any; it reaches the listeners of exactly its own type
// (no base types, no catch-all), the most recently connected first. A listener that leaves
// is replaced in the list by the most recently connected one, which changes the order of
// the remaining listeners (as in the storage's change signals). A listener may connect
// or disconnect listeners, itself included, while it handles an event: a listener removed
// before its turn is not called, one connected meanwhile only from the next event on.
//
// No lock: the owner serialises connecting, dispatching and destruction (the System's event
// manager works on the main thread).
class EventDispatcher {
public:
  // The notice a dispatcher sends its listeners from its destructor, so that they forget it.
  struct EventDispatcherDestroyed {};

  EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  // Connects `listener` (an EventListener<E>, an EventHandler<E> or an EventListener<Any>)
  // for events of type E. Connecting it again for E keeps one connection, now the newest; a
  // listener connected elsewhere is disconnected there first.
  template <typename E, typename Listener>
  void connect(Listener* listener) const;

  // Connects a listener of any event for the registered event type `type` (script listeners).
  void connect(const TypeInfo& type, EventListener<Any>* listener) const;

  // Connects a plain function of the held event for events of type E, without a listener
  // object: it stays connected while the dispatcher lives. Connecting it again keeps one
  // connection, now the newest.
  template <typename E, auto Function>
  void connect() const {
    Sink{signalOf(typeid(E))}.template connect<Function>();
  }

  // Removes the plain function's connection for E; the newest connection takes its place.
  template <typename E, auto Function>
  void disconnect() const {
    Sink{signalOf(typeid(E))}.template disconnect<Function>();
  }

  // Calls every listener of the event's type; nothing happens when there is none. The event
  // must hold a value of a registered type.
  void dispatch(const Any& event) const;
  // The same, but once a listener has set `stop` no further listener is called (the GUI's
  // cancelable events).
  void dispatch(const Any& event, const bool& stop) const;

  // Dispatches a value-initialised E, built only when E has listeners.
  template <typename E>
  void dispatch() const;

  // Removes the listener's connections for the type and its destruction notice, and forgets
  // its disconnect hook.
  template <typename E>
  void disconnect(std::type_index typeIndex, EventListener<E>* listener) const;

protected:
  using EventSignal = Signal<void(const Any&)>;

  // The signal of a type index, or null; never creates an entry.
  const EventSignal* findSignal(std::type_index typeIndex) const;

private:
  template <typename E, typename Listener>
  static void forward(Listener* listener, const Any& event) {
    if constexpr (std::is_same_v<E, Any>) {
      listener->handle(event);
    } else {
      const E* castRes = Any::tryGet<E>(&event);
      FYRNE_ASSERT(castRes != nullptr);
      listener->handle(*castRes);
    }
  }

  template <typename E>
  static void forgetDispatcher(EventListener<E>* listener, const Any&) {
    listener->m_disconnect = nullptr;
  }

  EventSignal& signalOf(std::type_index typeIndex) const;
  void removeDelegates(std::type_index typeIndex, const void* listener) const;

  template <typename E, typename Base>
  void connectAs(std::type_index typeIndex, Base* listener, Delegate<void(const Any&)> delegate) const;

  // Signals live on the heap: a listener may connect a new type while another type's signal
  // publishes, and growing the table must not move that signal.
  mutable DenseMap<std::type_index, std::unique_ptr<EventSignal>, detail::TypeIndexHash> m_listeners{8};
};

template <typename E, typename Base>
void EventDispatcher::connectAs(std::type_index typeIndex, Base* listener, Delegate<void(const Any&)> delegate) const {
  Sink{signalOf(typeIndex)}.connect(delegate);
  listener->m_disconnect = [this, typeIndex, listener] { disconnect(typeIndex, listener); };
  Delegate<void(const Any&)> forget;
  forget.template connect<&EventDispatcher::forgetDispatcher<E>>(listener);
  Sink{signalOf(typeid(EventDispatcherDestroyed))}.connect(forget);
}

template <typename E, typename Listener>
void EventDispatcher::connect(Listener* listener) const {
  const std::type_index typeIdx = typeid(E);
  FYRNE_ASSERT(typeIdx != typeid(void));
  FYRNE_ASSERT(listener != nullptr);
  // The listener class decides what handle() receives: E itself, or the Any.
  using Received = std::conditional_t<std::is_base_of_v<EventListener<Any>, Listener>, Any, E>;
  static_assert(std::is_base_of_v<EventListener<Received>, Listener>, "the listener does not listen to E");
  EventListener<Received>* base = listener;
  if (base->isConnected()) {
    base->disconnectFromDispatcher();
  }
  Delegate<void(const Any&)> delegate;
  delegate.template connect<&EventDispatcher::forward<Received, EventListener<Received>>>(base);
  connectAs<Received>(typeIdx, base, delegate);
}

template <typename E>
void EventDispatcher::dispatch() const {
  const std::type_index typeIdx = typeid(E);
  FYRNE_ASSERT(typeIdx != typeid(void));
  if (const EventSignal* signal = findSignal(typeIdx)) {
    const Any event{E{}};
    signal->publish(event);
  }
}

template <typename E>
void EventDispatcher::disconnect(std::type_index typeIndex, EventListener<E>* listener) const {
  removeDelegates(typeIndex, listener);
  listener->m_disconnect = nullptr;
}

}  // namespace fyrne
