#pragma once

#include <fyrne/EventListener.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fyrne::gui::testing {

// Records the GUI events that reach the elements it listens on, a line "EventName element"
// each (the element's id), with ":capture" or ":bubble" outside the target phase.
class EventLog {
public:
  // Listens for E on `element` at the target and bubble phases; `then` runs after the line is
  // written, with the event's GuiEvent part.
  template <typename E>
  void listen(const Element& element, std::function<void(const events::GuiEvent&)> then = {}) {
    m_listeners.push_back(std::make_unique<Listener>(*this, std::move(then)));
    element.connectEventListener(typeInfo<E>(), m_listeners.back().get());
  }
  template <typename E>
  void listenCapture(const Element& element) {
    m_listeners.push_back(std::make_unique<Listener>(*this, nullptr));
    element.connectCaptureListener(typeInfo<E>(), m_listeners.back().get());
  }

  std::vector<std::string> take() { return std::exchange(m_lines, {}); }

private:
  class Listener : public EventListener<Any> {
  public:
    Listener(EventLog& log, std::function<void(const events::GuiEvent&)> then) : m_log(log), m_then(std::move(then)) {}
    void handle(const Any& event) override {
      const GuiEventInfo& info = findGuiEventInfo(event);
      const events::GuiEvent* base = info.castErasedToBase(&event);
      std::string line = std::string(info.type->name) + " " + base->current.id();
      if (base->phase == EventPhase::kCapture) {
        line += ":capture";
      } else if (base->phase == EventPhase::kBubble) {
        line += ":bubble";
      }
      m_log.m_lines.push_back(std::move(line));
      if (m_then) {
        m_then(*base);
      }
    }

  private:
    EventLog& m_log;
    std::function<void(const events::GuiEvent&)> m_then;
  };

  std::vector<std::string> m_lines;
  std::vector<std::unique_ptr<Listener>> m_listeners;
};

}  // namespace fyrne::gui::testing
