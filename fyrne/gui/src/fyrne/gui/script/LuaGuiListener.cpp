/*
 * Runs script functions as listeners of GUI elements, both for dispatched events and for tree and
 * prop signals. A script's addListener call checks its arguments, then the element's container
 * creates the listener, connects it through the event type's info and keeps it alive. Events
 * arrive in handle, which turns the script's answer into the event's handled flag, while signals
 * go through callDelegate, which discards any answer. Listeners leave when a script removes their
 * handler, when their state closes or when the container is destroyed. The owner pointer is used
 * only after the lifetime token shows that the state still exists.
 */
#include "script/LuaGuiListener.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaEventValue.h>
#include <fyrne/script/LuaMetaType.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ProtectedCall.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "registry/HierarchySignals.h"
#include "fyrne/gui/PropSignals.h"
#include "script/ScriptErrorLog.h"

namespace fyrne::gui::detail {

namespace {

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

// Compares by identity without running an `__eq` metamethod, so a script has to pass the same
// function or table it added; an equal-looking one does not match.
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

// The weak token is taken along with the pointer because the pointer alone cannot tell whether the
// state still exists; liveOwner relies on the pair.
LuaGuiListener::LuaGuiListener(script::ScriptState& owner, script::ScriptRef handler)
    : m_handlerRef(std::move(handler)), m_owner(&owner), m_alive(owner.lifetimeToken()) {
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
  if (liveOwner() == nullptr || m_owner->L() == nullptr || !isCallableRef(m_handlerRef)) {
    return;
  }
  const GuiEventInfo& info = findGuiEventInfo(event);
  if (info.dispatch == nullptr) {
    return;
  }
  // Three outcomes follow. A handler that returns 0 yields true, since only nil and false are
  // false in Lua; one that returns nothing yields kNoResultError and passes silently as unhandled;
  // one that raises is logged and also leaves the event unhandled.
  const Result<bool> handled = script::callPredicate(m_handlerRef, event);
  if (!handled) {
    // A handler that answers nothing did not handle the event; one that raised is reported.
    if (handled.error().message() != script::kNoResultError) {
      logScriptError(fmt::format("the handler of {}", event.type().name), handled.error().message());
    }
    return;
  }
  if (!*handled) {
    return;
  }
  FYRNE_ASSERT(info.castErasedToBase != nullptr, "info.castErasedToBase != nullptr");
  // The event is type-erased, so the info's own cast is needed to reach the GuiEvent base. The
  // flag lies behind a pointer, which lets a const event be marked; an event without a flag has
  // nothing to mark.
  events::GuiEvent* baseEvent = info.castErasedToBase(&event);
  FYRNE_ASSERT(baseEvent != nullptr, "baseEvent != nullptr");
  if (baseEvent->handledFlag != nullptr) {
    *baseEvent->handledFlag = true;
  }
}

// Calls the handler with the arguments that `pushArguments` pushes (it answers their number)
// under a protected call; the outcome is not used, an error is logged as one of `what`. The
// listener stays alive for the call even when the handler removes it.
template <typename PushArguments>
void callDelegate(LuaGuiListener& listener, std::string_view what, PushArguments&& pushArguments) {
  script::ScriptState* owner = listener.liveOwner();
  if (owner == nullptr || owner->L() == nullptr || !isCallableRef(listener.handler())) {
    return;
  }
  const std::shared_ptr<LuaGuiListener> keep = listener.shared_from_this();
  lua_State* L = owner->L();
  // The longest call needs three slots: the handler, the child and the index.
  if (!script::makeRoom(L, 4)) {
    return;
  }
  // Everything above this height is dropped on each way out. With top at 2, the handler goes to
  // slot 3 and its arguments to 4 and 5, and lua_settop returns to 2 whether or not the call
  // failed.
  const int top = lua_gettop(L);
  listener.handler().push(L);
  const int count = pushArguments(L);
  // A negative count says that an argument could not be pushed; the handler is then not called,
  // and whatever was pushed before the failure is cleared.
  if (count < 0) {
    lua_settop(L, top);
    return;
  }
  if (std::optional<std::string> failure = script::protectedCallWithPlace(L, count, 0)) {
    logScriptError(what, *failure);
  }
  lua_settop(L, top);
}

void LuaGuiListener::callWithoutArguments(Element) {
  callDelegate(*this, "an element's tree handler", [](lua_State*) { return 0; });
}

void LuaGuiListener::callWithoutArguments(Element, PropId) {
  callDelegate(*this, "an element's prop handler", [](lua_State*) { return 0; });
}

void LuaGuiListener::callWithElement(Element, Element child, int index) {
  callDelegate(*this, "an element's child handler", [&](lua_State* L) {
    // A copy of the handle: scripts may keep the child past the call.
    if (child.isValid()) {
      if (script::pushObject(L, Element(child)) != script::LuaErrorCode::kOk) {
        return -1;
      }
    } else {
      // Nil holds the child's place, so the index stays the second argument.
      lua_pushnil(L);
    }
    lua_pushinteger(L, index);
    return 2;
  });
}

void LuaGuiListener::callWithValue(Element, PropId, const Any& value) {
  // A value that cannot be converted for the script skips the call instead of passing nil, which
  // the handler could mistake for the new value.
  callDelegate(*this, "an element's prop handler", [&](lua_State* L) { return script::anyToRef(L, value) == script::LuaErrorCode::kOk ? 1 : -1; });
}

LuaGuiListenerContainer::~LuaGuiListenerContainer() {
  for (const auto& [state, alive] : m_hookedStates) {
    // A state that has already gone must not be dereferenced; its entry is passed over.
    if (!alive.expired()) {
      state->removeCloseCallback(this, &LuaGuiListenerContainer::purge);
    }
  }
}

void LuaGuiListenerContainer::add(script::ScriptState& owner, const GuiEventInfo& info, script::ScriptRef handler) {
  // Shared ownership from the start is required, because callDelegate calls shared_from_this. The
  // event connection gets just the raw pointer, so the entry in m_listeners is what keeps the
  // listener alive.
  auto listener = std::make_shared<LuaGuiListener>(owner, std::move(handler));
  info.connect(m_element, listener.get());
  m_listeners.push_back(std::move(listener));
  hookState(owner);
}

LuaGuiListener& LuaGuiListenerContainer::addDelegateListener(script::ScriptState& owner, script::ScriptRef handler) {
  hookState(owner);
  m_listeners.push_back(std::make_shared<LuaGuiListener>(owner, std::move(handler)));
  // The reference survives later additions: growing the vector moves the shared pointers, not the
  // listeners. It ends when the listener is dropped.
  return *m_listeners.back();
}

void LuaGuiListenerContainer::hookState(script::ScriptState& owner) {
  // Taking the hook out before adding it keeps one hook per state: three handlers from the same
  // state leave one hook and one entry in m_hookedStates.
  owner.removeCloseCallback(this, &LuaGuiListenerContainer::purge);
  owner.addCloseCallback(this, &LuaGuiListenerContainer::purge);
  if (std::none_of(m_hookedStates.begin(), m_hookedStates.end(), [&](const auto& hooked) { return hooked.first == &owner; })) {
    m_hookedStates.emplace_back(&owner, owner.lifetimeToken());
  }
}

void LuaGuiListenerContainer::dropDelegates(const LuaGuiListener& listener) const {
  if (!m_element.isValid()) {
    return;  // the lists went with the element
  }
  GuiRegistry& registry = *m_element.registry();
  // Nothing records which lists a listener was entered in, so its address is tried against every
  // hierarchy and prop list the element has. The lookups use try_get and create no component.
  const void* instance = &listener;
  if (auto* signals = registry.try_get<HierarchySignals>(m_element.entity())) {
    Sink{signals->onAppended()}.disconnect(instance);
    Sink{signals->onRemoved()}.disconnect(instance);
    Sink{signals->onChildAppended()}.disconnect(instance);
    Sink{signals->onChildRemoved()}.disconnect(instance);
  }
  if (auto* props = registry.try_get<PropSignals>(m_element.entity())) {
    for (auto& [id, lists] : props->props) {
      if (lists != nullptr) {
        Sink{lists->onSet}.disconnect(instance);
        Sink{lists->onChanged}.disconnect(instance);
        Sink{lists->onRemoved}.disconnect(instance);
      }
    }
  }
}

template <typename Predicate>
void LuaGuiListenerContainer::dropListeners(Predicate&& matches) {
  // Taken out of the list first: a listener's delegates go before the listener, and a handler
  // running now keeps its own listener alive until it returns.
  std::vector<std::shared_ptr<LuaGuiListener>> dropped;
  std::erase_if(m_listeners, [&](const auto& listener) {
    if (!matches(*listener)) {
      return false;
    }
    dropped.push_back(listener);
    return true;
  });
  // `dropped` still owns the listeners here, so the address passed to each disconnect belongs to a
  // live object; they are released when the function returns.
  for (const auto& listener : dropped) {
    dropDelegates(*listener);
  }
}

void LuaGuiListenerContainer::remove(const script::ScriptRef& handler) {
  // Event and delegate listeners share m_listeners, so both kinds match: a function added for two
  // event types and as a prop handler loses all three in one call.
  dropListeners([&](const LuaGuiListener& listener) { return rawEqual(listener.handler(), handler); });
}

void LuaGuiListenerContainer::purge(void* data, script::ScriptState& state) {
  auto* container = static_cast<LuaGuiListenerContainer*>(data);
  // An element may have listeners from several states, and only those of the closing one go. The
  // match needs the state's lifetime token to be unexpired while its close callbacks run, as
  // liveOwner answers null afterwards.
  container->dropListeners([&](const LuaGuiListener& listener) { return listener.liveOwner() == &state; });
  // Without its entry, the container's destructor no longer turns to this state.
  std::erase_if(container->m_hookedStates, [&](const auto& hooked) { return hooked.first == &state; });
}

void bindElementListeners(script::ScriptState& state) {
  script::ScriptState* owner = &state;
  script::LuaClassBinder<Element>(state.L(), "GuiElement")
      .addFunction("addListener",
                   [owner](const Element& element, const script::LuaEventType& type, script::ScriptRef handler) {
                     // Both checks come before getOrCreateState, so a rejected call does not give
                     // the element a container.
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
                     if (auto* container = ElementImpl::getState<LuaGuiListenerContainer>(element)) {
                       container->remove(handler);
                     }
                   })
      .addFunction("dispatchEvent",
                   [](const Element& element, script::ScriptRef event) {
                     const Result<Any> value = script::eventValueFromRef(event);
                     const Any empty;
                     // A script value that does not convert is looked up as an empty Any, which
                     // leaves the decision to the dispatch check below.
                     const Any& held = value ? *value : empty;
                     const GuiEventInfo& info = findGuiEventInfo(held);
                     if (info.dispatch == nullptr) {
                       throw script::ScriptError("Invalid gui event type");
                     }
                     // The script gets true when the dispatch answers a valid element, otherwise
                     // false.
                     return info.dispatch(element, held).isValid();
                   })
      .closePlainly();
}

}  // namespace fyrne::gui::detail
