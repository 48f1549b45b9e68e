/*
 * Connects script functions to the native event manager and queues the events that scripts send.
 * addListener wraps a handler in a LuaEventListener, gives the manager its raw pointer and keeps
 * the owning pointer in m_listeners; handle later calls the function with the event. In the other
 * direction, dispatch turns its argument into a committed native value and queues it once its type
 * has passed checkEventType.
 */
#include "LuaEventListener.h"

#include <algorithm>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/EventManager.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaStack.h"
#include "LuaDataType.h"

namespace fyrne::script {

namespace {

void checkEventType(lua_State* L, const TypeInfo& type) {
  if (!type.isValid() || type.category != TypeCategory::kEvent || type.isTransient()) {
    raiseScriptError(L, "Invalid event type");
  }
}

}  // namespace

LuaEventListener::LuaEventListener(ScriptRef handler) : m_handlerRef(std::move(handler)) {
  lua_State* L = m_handlerRef.lua_state();
  FYRNE_ASSERT(L != nullptr && makeRoom(L, 2));
  m_handlerRef.push(L);
  const bool callable = isCallable(L, -1);
  lua_pop(L, 1);
  FYRNE_ASSERT(callable, "m_handlerRef.isCallable()");
}

void LuaEventListener::handle(const Any& event) {
  // The handler may remove this very listener.
  const std::shared_ptr<LuaEventListener> self = shared_from_this();
  lua_State* L = m_handlerRef.lua_state();
  if (L == nullptr || !makeRoom(L, 3)) {
    return;
  }
  // The handler may return any number of values or leave an error message, so the saved top is
  // what restores the stack. An event that can't be converted still reaches the handler, as nil.
  const int top = lua_gettop(L);
  m_handlerRef.push(L);
  if (anyToRef(L, event) != LuaErrorCode::kOk) {
    lua_pushnil(L);
  }
  static_cast<void>(lua_pcall(L, 1, LUA_MULTRET, 0));
  lua_settop(L, top);
}

LuaEventManager::~LuaEventManager() = default;

void LuaEventManager::dispatch(StackValue event) {
  lua_State* L = event.L;
  // A missing argument has no stack slot to make a reference from, so it becomes an empty Any.
  Result<Any> value = lua_isnone(L, event.index) ? Result<Any>(Any()) : eventValueFromRef(ScriptRef(L, event.index));
  if (!value) {
    raiseScriptError(L, value.error().message());
  }
  checkEventType(L, value->type());
  m_manager->queueEvent(std::move(*value));
}

void LuaEventManager::addListener(const LuaEventType& type, StackValue handler) {
  lua_State* L = handler.L;
  checkEventType(L, *type.type);
  if (!isCallable(L, handler.index)) {
    raiseScriptError(L, "Event handler must be callable");
  }
  // There is no test for duplicates: adding one function twice makes two listeners, and a single
  // removeListener takes out both.
  auto listener = std::make_shared<LuaEventListener>(ScriptRef(L, handler.index));
  m_manager->connect(*type.type, listener.get());
  m_listeners.push_back(std::move(listener));
}

void LuaEventManager::removeListener(const LuaEventType& type, StackValue handler) {
  lua_State* L = handler.L;
  checkEventType(L, *type.type);
  if (!makeRoom(L, 2)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  // Taken out of the list first: destroying a listener releases its handler, which must not
  // happen while the list is being rearranged.
  std::vector<std::shared_ptr<LuaEventListener>> removed;
  // Raw equality compares identity and runs no __eq metamethod. With handlers f, g, f, h, removing
  // f keeps g, h in that order and moves both f entries to the tail. handler.index is used after a
  // push, so it must count from the bottom of the stack.
  auto kept = std::stable_partition(m_listeners.begin(), m_listeners.end(), [&](const auto& listener) {
    listener->handler().push(L);
    const bool equal = lua_rawequal(L, -1, handler.index) != 0;
    lua_pop(L, 1);
    return !equal;
  });
  removed.assign(std::make_move_iterator(kept), std::make_move_iterator(m_listeners.end()));
  m_listeners.erase(kept, m_listeners.end());
}

void bindEventManagerClass(lua_State* L) {
  LuaClassBinder<LuaEventManager>(L, "EventManager")
      .addFunction("dispatch", &LuaEventManager::dispatch)
      .addFunction("addListener", &LuaEventManager::addListener)
      .addFunction("removeListener", &LuaEventManager::removeListener)
      .closePlainly();
}

}  // namespace fyrne::script
