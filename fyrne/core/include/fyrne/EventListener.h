#pragma once

#include <functional>
#include <utility>

namespace fyrne {

class EventDispatcher;

// A receiver of events of type E (or of any registered event type, for E = fyrne::Any),
// connected to one event type of one EventDispatcher at a time. Either side may be destroyed
// first: a connected listener removes itself from its dispatcher when destroyed, and a
// dispatcher that goes first makes its listeners forget it.
template <typename E>
class EventListener {
public:
  EventListener() = default;
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;
  virtual ~EventListener() { disconnectFromDispatcher(); }

  // Called for every event of the connected type that the dispatcher delivers.
  virtual void handle(const E& event) = 0;

  bool isConnected() const noexcept { return static_cast<bool>(m_disconnect); }

private:
  friend class EventDispatcher;

  // The hook is taken out before it runs, so that nothing it does can destroy it mid-call.
  void disconnectFromDispatcher() {
    if (m_disconnect) {
      std::function<void()> hook = std::exchange(m_disconnect, nullptr);
      hook();
    }
  }

  // Removes this listener from its dispatcher; empty while not connected.
  std::function<void()> m_disconnect;
};

// A listener that forwards each event to a function; an empty function ignores events.
template <typename E>
class EventHandler : public EventListener<E> {
public:
  EventHandler() = default;
  explicit EventHandler(std::function<void(const E&)> handler) : m_handler(std::move(handler)) {}
  ~EventHandler() override { m_handler = nullptr; }

  void handle(const E& event) override {
    if (m_handler) {
      m_handler(event);
    }
  }

private:
  std::function<void(const E&)> m_handler;
};

}  // namespace fyrne
