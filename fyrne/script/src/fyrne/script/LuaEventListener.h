#pragma once

#include <memory>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/EventListener.h"
#include "fyrne/fwd.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/Script.h"
#include "StorageArguments.h"

// Events seen from scripts: the class EventManager and the listeners it connects.

namespace fyrne {
class EventManager;
}

namespace fyrne::script {

// A script function connected to one event type of the system's event manager. Destroying it
// releases the handler and disconnects it.
class LuaEventListener : public EventListener<Any>, public std::enable_shared_from_this<LuaEventListener> {
public:
  // The handler must be callable.
  explicit LuaEventListener(ScriptRef handler);

  // Calls the handler in protected mode with the event as a script value; what it raises or
  // returns is dropped.
  void handle(const Any& event) override;

  const ScriptRef& handler() const noexcept { return m_handlerRef; }

private:
  ScriptRef m_handlerRef;  // on the state's main thread
};

// The system's event manager seen from scripts (class "EventManager"), with the listeners its
// scripts connected, in the order they were added. Held by the script userdata; destroying it
// disconnects every listener, so closing the state leaves nothing connected. The event manager
// must outlive it.
class LuaEventManager : public std::enable_shared_from_this<LuaEventManager> {
public:
  explicit LuaEventManager(EventManager* manager) : m_manager(manager) {}
  LuaEventManager(const LuaEventManager&) = delete;
  LuaEventManager& operator=(const LuaEventManager&) = delete;
  ~LuaEventManager();

  // Queues a copy of an EventData value, or a default value of an EventType. "Invalid event
  // type".
  void dispatch(StackValue event);
  // Connects a new listener for the type. "Invalid event type", "Event handler must be
  // callable".
  void addListener(const LuaEventType& type, StackValue handler);
  // Removes every listener of this handler, whatever type it listens to. "Invalid event type".
  void removeListener(const LuaEventType& type, StackValue handler);

private:
  EventManager* m_manager;
  std::vector<std::shared_ptr<LuaEventListener>> m_listeners;
};

// Registers EventManager.
void bindEventManagerClass(lua_State* L);

}  // namespace fyrne::script
