/*
 * Lets scripts listen for an element's GUI events and send events themselves. Each handler is
 * wrapped in a listener that is connected to the event and held by the element's container. When
 * an event arrives, the listener calls the script and passes a true answer on through the event's
 * handled flag. Elements and script states can end in either order, so listeners check a lifetime
 * token before using their state, and containers drop a state's listeners when it closes.
 */
#include "fyrne/gui/detail/LuaGuiListener.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaEventValue.h>
#include <fyrne/script/LuaMetaType.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <algorithm>
#include <utility>

namespace fyrne::gui::detail {

namespace {

// A reference without a Lua state counts as not callable. The pushed value is popped again, so the
// stack keeps its height.
bool isCallableRef(const script::ScriptRef& ref) {
  lua_State* L = ref.lua_state();
  if (L == nullptr) {
    return false;
  }
  ref.push(L);
  const bool callable = script::isCallable(L, -1);
  lua_pop(L, 1);
  return callable;
}

// Compares identity without running an __eq metamethod. Two references without a state are not
// equal.
bool rawEqual(const script::ScriptRef& a, const script::ScriptRef& b) {
  lua_State* L = a.lua_state();
  if (L == nullptr || b.lua_state() == nullptr) {
    return false;
  }
  a.push(L);
  b.push(L);
  const bool equal = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return equal;
}

}  // namespace

LuaGuiListener::LuaGuiListener(script::ScriptState& owner, script::ScriptRef handler)
    : m_handlerRef(std::move(handler)), m_owner(&owner), m_alive(owner.lifetimeToken()) {
  // Checks the member because the parameter has already been moved from.
  FYRNE_ASSERT(isCallableRef(m_handlerRef), "m_handlerRef.isCallable()");
}

LuaGuiListener::~LuaGuiListener() {
  // A reference into a state that is gone is left alone rather than released into freed memory.
  if (liveOwner() == nullptr || m_owner->L() == nullptr) {
    m_handlerRef.abandon();
  }
  m_alive.reset();
  m_handlerRef = script::ScriptRef();
}

void LuaGuiListener::handle(const Any& event) {
  // The listener can still be connected after its state has closed, so nothing in Lua is touched
  // before these checks pass.
  if (liveOwner() == nullptr || m_owner->L() == nullptr || !isCallableRef(m_handlerRef)) {
    return;
  }
  const GuiEventInfo& info = findGuiEventInfo(event);
  if (info.dispatch == nullptr) {
    return;
  }
  const Result<bool> handled = script::callPredicate(m_handlerRef, event);
  // A false answer leaves the flag alone, so it cannot undo a true set by another listener.
  if (!handled || !*handled) {
    return;  // errors of the handler are dropped
  }
  FYRNE_ASSERT(info.castErasedToBase != nullptr, "info.castErasedToBase != nullptr");
  events::GuiEvent* baseEvent = info.castErasedToBase(&event);
  FYRNE_ASSERT(baseEvent != nullptr, "baseEvent != nullptr");
  if (baseEvent->handledFlag != nullptr) {
    *baseEvent->handledFlag = true;
  }
}

// The close callbacks hold this container's address and must not outlive it. An expired token
// means the state pointer is dangling, so that state is skipped.
LuaGuiListenerContainer::~LuaGuiListenerContainer() {
  for (const auto& [state, alive] : m_hookedStates) {
    if (!alive.expired()) {
      state->removeCloseCallback(this, &LuaGuiListenerContainer::purge);
    }
  }
}

void LuaGuiListenerContainer::add(script::ScriptState& owner, const GuiEventInfo& info, script::ScriptRef handler) {
  auto listener = std::make_shared<LuaGuiListener>(owner, std::move(handler));
  // The connection gets the listener's bare address. Each listener is its own heap object, so the
  // address stays the same when m_listeners grows.
  info.connect(m_element, listener.get());
  m_listeners.push_back(std::move(listener));
  // Removing before adding keeps a single registration per state, however many handlers that state
  // adds here.
  owner.removeCloseCallback(this, &LuaGuiListenerContainer::purge);
  owner.addCloseCallback(this, &LuaGuiListenerContainer::purge);
  if (std::none_of(m_hookedStates.begin(), m_hookedStates.end(), [&](const auto& hooked) { return hooked.first == &owner; })) {
    m_hookedStates.emplace_back(&owner, owner.lifetimeToken());
  }
}

void LuaGuiListenerContainer::remove(const script::ScriptRef& handler) {
  // The event type plays no part: a handler added for several event types loses all of them at
  // once.
  std::erase_if(m_listeners, [&](const auto& listener) { return rawEqual(listener->handler(), handler); });
}

void LuaGuiListenerContainer::purge(void* data, script::ScriptState& state) {
  auto* container = static_cast<LuaGuiListenerContainer*>(data);
  // Only the closing state's listeners go; handlers from other states on the same element stay.
  std::erase_if(container->m_listeners, [&](const auto& listener) { return listener->liveOwner() == &state; });
  std::erase_if(container->m_hookedStates, [&](const auto& hooked) { return hooked.first == &state; });
}

void bindElementListeners(script::ScriptState& state) {
  // The lambda below keeps this bare address, so the state must stay in place for as long as
  // scripts can call addListener.
  script::ScriptState* owner = &state;
  script::LuaClassBinder<Element>(state.L(), "GuiElement")
      .addFunction("addListener",
                   [owner](const Element& element, const script::LuaEventType& type, script::ScriptRef handler) {
                     const GuiEventInfo& info = findGuiEventInfo(*type.type);
                     if (info.dispatch == nullptr) {
                       throw script::ScriptError("Invalid gui event type");
                     }
                     if (!isCallableRef(handler)) {
                       throw script::ScriptError("Event handler must be callable");
                     }
                     ElementImpl::getOrCreateState<LuaGuiListenerContainer>(element).add(*owner, info, std::move(handler));
                   })
      .addFunction("removeListener",
                   [](const Element& element, script::ScriptRef handler) {
                     // Looks the container up without creating one, so removing from an element
                     // that never had a script listener does nothing.
                     if (auto* container = ElementImpl::getState<LuaGuiListenerContainer>(element)) {
                       container->remove(handler);
                     }
                   })
      .addFunction("dispatchEvent",
                   [](const Element& element, script::ScriptRef event) {
                     const Result<Any> value = script::eventValueFromRef(event);
                     const Any empty;
                     // A failed conversion becomes an empty value and goes through the same type
                     // check as any other event.
                     const Any& held = value ? *value : empty;
                     const GuiEventInfo& info = findGuiEventInfo(held);
                     if (info.dispatch == nullptr) {
                       throw script::ScriptError("Invalid gui event type");
                     }
                     // The script learns only whether the dispatch gave a valid result, not the
                     // result itself.
                     return info.dispatch(element, held).isValid();
                   })
      .closePlainly();
}

}  // namespace fyrne::gui::detail
