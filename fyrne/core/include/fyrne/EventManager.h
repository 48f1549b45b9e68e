#pragma once

#include <deque>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/EventDispatcher.h"

namespace fyrne {

// An event dispatcher with a queue: events are queued while the frame runs and delivered in
// one batch by flush(), in the order they were queued. Listeners may queue follow-up events,
// which the same flush delivers as long as the chain is at most four passes deep. The System
// flushes its manager at fixed points of start, tick and stop; GUI windows own their own.
//
// No lock: used on the thread that owns it (the System's on the main thread).
class EventManager : public EventDispatcher {
public:
  EventManager() = default;
  ~EventManager() override;

  // Appends the event at the back of the queue; nothing is dispatched here.
  void queueEvent(Any event);
  template <typename E>
    requires(!std::is_same_v<std::remove_cvref_t<E>, Any>)
  void queueEvent(E&& event) {
    queueEvent(Any(std::forward<E>(event)));
  }

  // Delivers the queued events (see the class comment). An empty event in the queue, or
  // events still queued after four passes, end the process.
  void flush();

  // Whether flush() is running.
  bool isFlushing() const noexcept { return m_flushing; }
  std::size_t queuedCount() const noexcept { return m_eventQueue.size(); }

private:
  std::deque<Any> m_eventQueue;
  bool m_flushing = false;
};

}  // namespace fyrne
