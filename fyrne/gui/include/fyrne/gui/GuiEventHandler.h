#pragma once

#include <fyrne/EventDispatcher.h>
#include <fyrne/EventListener.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <functional>
#include <typeinfo>
#include <utility>

namespace fyrne::gui {

// A listener for events of type E on one element, with a function as its body, that native
// code keeps as a member. It leaves its element's list when destroyed; if the element goes
// first, the list forgets it. Neither copyable nor movable: the list refers to it by address.
template <typename E>
class GuiEventHandler : public EventListener<E> {
public:
  GuiEventHandler() = default;
  GuiEventHandler(GuiEventHandler&&) = delete;
  GuiEventHandler& operator=(GuiEventHandler&&) = delete;
  // The body goes before the base leaves the list.
  ~GuiEventHandler() override { m_handler = nullptr; }

  // Binds `handler` to `element`'s capture list (`useCapture`) or its target-and-bubble list,
  // after leaving the list of the element it listened to. Listening again on the same list
  // moves the handler to the end, so it runs before those connected in between. A dead element
  // gets no connection.
  void listen(Element element, bool useCapture, std::function<void(const E&)> handler) {
    if (const EventDispatcher* list = detail::ElementImpl::listenerList(m_element, m_useCapture)) {
      list->template disconnect<E>(typeid(E), this);
    }
    m_handler = nullptr;
    m_element = element;
    m_handler = std::move(handler);
    if (const EventDispatcher* list = detail::ElementImpl::ensureListenerList(element, useCapture)) {
      list->template connect<E>(this);
    }
    m_useCapture = useCapture;
  }

  void handle(const E& event) override {
    if (m_handler) {
      m_handler(event);
    }
  }

private:
  Element m_element;
  std::function<void(const E&)> m_handler;
  bool m_useCapture = false;
};

}  // namespace fyrne::gui
