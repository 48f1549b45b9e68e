#include "fyrne/EventManager.h"

#include "fyrne/Assert.h"

namespace fyrne {
namespace {
constexpr int kMaxFlushPasses = 4;
}  // namespace

// Events never flushed are dropped; the dispatcher's destructor then tells the listeners.
EventManager::~EventManager() = default;

void EventManager::queueEvent(Any event) {
  m_eventQueue.push_back(std::move(event));
}

void EventManager::flush() {
  // A listener that flushes again would deliver the outer pass's events a second time; the
  // outer flush delivers whatever the listener queued.
  if (m_flushing) {
    return;
  }
  for (const Any& queued : m_eventQueue) {
    const bool event = !queued.empty();
    FYRNE_ASSERT(event);
  }

  m_flushing = true;
  for (int pass = 0; pass < kMaxFlushPasses && !m_eventQueue.empty(); ++pass) {
    // Events that listeners queue during this pass wait for the next one.
    for (std::size_t remaining = m_eventQueue.size(); remaining > 0; --remaining) {
      const Any event = std::move(m_eventQueue.front());
      m_eventQueue.pop_front();
      dispatch(event);
    }
  }
  m_flushing = false;
  FYRNE_ASSERT(m_eventQueue.empty(), "Failed to flush entire event queue, handlers enqueued too many events");
}

}  // namespace fyrne
