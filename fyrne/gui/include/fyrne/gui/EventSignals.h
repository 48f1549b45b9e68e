#pragma once

#include <fyrne/EventDispatcher.h>
#include <fyrne/EventListener.h>
#include <fyrne/gui/Element.h>

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace fyrne::gui::detail {

// The component that carries an element's event dispatchers: one for the capture phase (its
// listeners hear events bound for descendants) and one for the target and bubble phases.
// Prop reactions make sure an element that takes pointer events has it. A running dispatch
// shares the dispatchers of the elements on its route, so destroying an element while its
// listeners run frees nothing the dispatch still walks; otherwise they go with the component.
//
// Element kinds connect their handlers with `connectHandler`: a plain function of the element
// and the event, connected for one event type to this element's bubble dispatcher through a
// listener object that the component owns. A dispatcher moves a listener object that is
// connected elsewhere, so one shared listener cannot serve every element of a kind; here each
// element gets its own. Every element kind uses this connection.
struct EventSignals {
  template <typename E>
  using Handler = void (*)(const Element& element, const E& event);

  // Connects `handler` for events of type E on the live element (nothing otherwise), giving it
  // its EventSignals when absent. The same function connected again for E replaces the earlier
  // connection and becomes the newest; the handler runs with the element it was connected on.
  template <typename E>
  static void connectHandler(const Element& element, Handler<E> handler) {
    if (!element.isValid()) {
      return;
    }
    auto& signals = element.registry()->get_or_emplace<EventSignals>(element.entity());
    const auto key = reinterpret_cast<void (*)()>(handler);
    for (const auto& listener : signals.handlers) {
      if (listener->type == typeid(E) && listener->function == key) {
        signals.targetAndBubble->connect<E>(static_cast<HandlerListener<E>*>(listener.get()));
        return;
      }
    }
    auto listener = std::make_unique<HandlerListener<E>>(element, handler);
    signals.targetAndBubble->connect<E>(listener.get());
    signals.handlers.push_back(std::move(listener));
  }

  // Takes out the connection of `handler` for events of type E; nothing when there is none.
  template <typename E>
  static void disconnectHandler(const Element& element, Handler<E> handler) {
    auto* signals = element.isValid() ? element.registry()->try_get<EventSignals>(element.entity()) : nullptr;
    if (signals == nullptr) {
      return;
    }
    const auto key = reinterpret_cast<void (*)()>(handler);
    std::erase_if(signals->handlers,
                  [&](const auto& listener) { return listener->type == typeid(E) && listener->function == key; });
  }

  std::shared_ptr<EventDispatcher> capture = std::make_shared<EventDispatcher>();
  std::shared_ptr<EventDispatcher> targetAndBubble = std::make_shared<EventDispatcher>();

private:
  // The listener objects of `connectHandler`, known by event type and function.
  struct HandlerConnection {
    HandlerConnection(std::type_index eventType, void (*key)()) : type(eventType), function(key) {}
    HandlerConnection(const HandlerConnection&) = delete;
    HandlerConnection& operator=(const HandlerConnection&) = delete;
    virtual ~HandlerConnection() = default;
    std::type_index type;
    void (*function)();
  };

  template <typename E>
  struct HandlerListener final : HandlerConnection, EventListener<E> {
    HandlerListener(const Element& owner, Handler<E> f)
        : HandlerConnection(typeid(E), reinterpret_cast<void (*)()>(f)), element(owner), handler(f) {}
    void handle(const E& event) override { handler(element, event); }
    Element element;
    Handler<E> handler;
  };

  // Declared last, so they leave their dispatcher before it can go with the component.
  std::vector<std::unique_ptr<HandlerConnection>> handlers;
};

}  // namespace fyrne::gui::detail
