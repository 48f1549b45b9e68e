#pragma once

#include <gtest/gtest.h>

#include <fyrne/Any.h>
#include <fyrne/EventListener.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fyrne::gui::testing {

// One call of a listener: who heard the event, and what its GuiEvent part said then.
struct Call {
  std::string name;
  EventPhase phase;
  Element current;
  Element target;

  friend bool operator==(const Call& a, const Call& b) {
    return a.name == b.name && a.phase == b.phase && a.current == b.current && a.target == b.target;
  }
  friend std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << call.name << " phase " << static_cast<int>(call.phase) << " current " << call.current.id()
               << " target " << call.target.id();
  }
};

// Records every event it hears into a shared list, then runs `then` with the event's part.
// The list must outlive the recorder.
class Recorder final : public EventListener<Any> {
public:
  Recorder(std::vector<Call>& calls, std::string name, std::function<void(events::GuiEvent&)> then)
      : m_calls(calls), m_name(std::move(name)), m_then(std::move(then)) {}

  void handle(const Any& event) override {
    events::GuiEvent* base = findGuiEventInfo(event).castErasedToBase(&event);
    ASSERT_NE(base, nullptr);
    m_calls.push_back({m_name, base->phase, base->current, base->target});
    if (m_then) {
      m_then(*base);
    }
  }

private:
  std::vector<Call>& m_calls;
  std::string m_name;
  std::function<void(events::GuiEvent&)> m_then;
};

}  // namespace fyrne::gui::testing
