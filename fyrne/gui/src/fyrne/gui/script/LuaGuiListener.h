#pragma once

#include <fyrne/Any.h>
#include <fyrne/EventListener.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/script/Script.h>

#include <memory>
#include <utility>
#include <vector>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui {
struct GuiEventInfo;
}

namespace fyrne::gui::detail {

// A script function listening on an element: for GUI events (the handler answers true, any
// value but nil and false, when it handled the event), or as a delegate in the element's
// hierarchy or prop handler lists through the call functions. Its errors are logged on the
// logger "gui" (ScriptErrorLog.h). It never runs once the state that added it is gone.
class LuaGuiListener final : public EventListener<Any>, public std::enable_shared_from_this<LuaGuiListener> {
public:
  LuaGuiListener(script::ScriptState& owner, script::ScriptRef handler);
  ~LuaGuiListener() override;

  void handle(const Any& event) override;

  // Delegate call functions: the handler gets nothing, the child (a copy of its handle) and its
  // index, or the prop's new value.
  void callWithoutArguments(Element element);
  void callWithoutArguments(Element element, PropId id);
  void callWithElement(Element parent, Element child, int index);
  void callWithValue(Element element, PropId id, const Any& value);

  const script::ScriptRef& handler() const noexcept { return m_handlerRef; }
  // The state that added the listener, while it lives; null afterwards.
  script::ScriptState* liveOwner() const noexcept { return m_alive.expired() ? nullptr : m_owner; }

private:
  script::ScriptRef m_handlerRef;
  script::ScriptState* m_owner;
  std::weak_ptr<const void> m_alive;
};

// The script listeners of one element, in order of addition; the only long-lived owner of its
// listeners. The state of each listener holds one close hook for the container, which drops
// that state's listeners; the container takes its hooks out when it goes.
class LuaGuiListenerContainer {
public:
  explicit LuaGuiListenerContainer(const Element& owner) : m_element(owner) {}
  LuaGuiListenerContainer(const LuaGuiListenerContainer&) = delete;
  LuaGuiListenerContainer& operator=(const LuaGuiListenerContainer&) = delete;
  ~LuaGuiListenerContainer();

  // Connects the handler for the event type through its GUI event info; the caller checked the
  // info and the handler.
  void add(script::ScriptState& owner, const GuiEventInfo& info, script::ScriptRef handler);
  // A listener for the handler that the caller enters as a delegate in the element's handler
  // lists; it stays the container's, which takes its delegates out when it drops it.
  LuaGuiListener& addDelegateListener(script::ScriptState& owner, script::ScriptRef handler);
  // Drops every listener whose handler is raw-equal to `handler`.
  void remove(const script::ScriptRef& handler);

private:
  static void purge(void* container, script::ScriptState& state);
  void hookState(script::ScriptState& owner);
  // Takes the listener's delegates out of the element's hierarchy and prop handler lists.
  void dropDelegates(const LuaGuiListener& listener) const;
  template <typename Predicate>
  void dropListeners(Predicate&& matches);

  Element m_element;
  std::vector<std::shared_ptr<LuaGuiListener>> m_listeners;
  // The states whose close hooks name this container, kept apart from the listeners, which
  // removeListener may take away while the hook stays.
  std::vector<std::pair<script::ScriptState*, std::weak_ptr<const void>>> m_hookedStates;
};

// Adds the members addListener, removeListener and dispatchEvent to the class GuiElement of the
// state (also reached by GuiElementPrototype objects).
void bindElementListeners(script::ScriptState& state);

}  // namespace fyrne::gui::detail
