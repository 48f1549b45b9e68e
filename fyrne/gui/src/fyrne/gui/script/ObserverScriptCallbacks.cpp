/*
 * Lets script functions, or a named element type, produce and update the elements of an observer.
 * The setters store the script side in the observer's LuaElementObserverFunctions and put a native
 * callback into a prop; that callback later finds the record again through the observer. Script
 * functions are called in protected mode with the Lua stack restored afterwards, and failures are
 * logged, so the native caller gets an invalid element or no update instead of a Lua error. A
 * function found no longer callable is dropped together with its prop.
 */
#include "script/ObserverScriptCallbacks.h"

#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/Storage.h>
#include <fyrne/gui/ObserverCallbacks.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/LuaStack.h>

#include <lua.hpp>

#include <string_view>
#include <utility>

#include "script/LuaElementObserverFunctions.h"
#include "script/LuaStateConnection.h"
#include "fyrne/gui/PropNames.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaErrorCode;
using Handle = BasicEntityHandle<0>;

// The factory and updater props hold native function pointers, never the script functions; the
// entity prop tells a named element which entity it stands for.
constexpr PropId kFactoryProp = kProp<"observer.factory">;
constexpr PropId kUpdaterProp = kProp<"observer.updater">;
constexpr PropId kEntityProp = kProp<"entity">;

bool exists(const Handle& handle) {
  // The order matters: the storage is asked for the entity only once it is known to be alive.
  return handle.entity() != EntityId{0} && handle.isStorageAlive() && handle.storage()->contains(handle.entity());
}

bool isCallableRef(const script::ScriptRef& ref) {
  lua_State* L = ref.lua_state();
  if (L == nullptr || ref.registry_index() == LUA_NOREF || !script::makeRoom(L, 1)) {
    return false;
  }
  ref.push(L);
  const bool callable = script::isCallable(L, -1);
  lua_pop(L, 1);
  return callable;
}

// Calls the function with the handle and, when valid, the element, in protected mode. Leaves
// the results above `top` and returns the failure's code (kOk on success).
LuaErrorCode callWith(lua_State* L, int top, const script::ScriptRef& function, const Handle& handle,
                      const Element& element) {
  if (!script::makeRoom(L, 4)) {
    return LuaErrorCode::kStackOverflow;
  }
  function.push(L);
  int arguments = 1;
  // Copies of the GUI's handles: the script may keep them.
  LuaErrorCode pushed = script::pushObject(L, EntityHandle(handle));
  if (pushed == LuaErrorCode::kOk && element.isValid()) {
    pushed = script::pushObject(L, Element(element));
    ++arguments;
  }
  if (pushed != LuaErrorCode::kOk) {
    lua_settop(L, top);
    return pushed;
  }
  // All results are kept, so the caller can tell an empty answer from a wrong one by comparing the
  // stack height with `top`.
  if (lua_pcall(L, arguments, LUA_MULTRET, 0) != LUA_OK) {
    lua_settop(L, top);
    return LuaErrorCode::kInvokeFailed;
  }
  return LuaErrorCode::kOk;
}

std::string_view failureText(LuaErrorCode code) {
  // Codes without a text of their own still give a readable log line.
  const std::string_view text = script::errorText(code);
  return text.empty() ? std::string_view("Unknown error") : text;
}

LuaElementObserverFunctions* functionsOf(const Element& observer) {
  return ElementImpl::getState<LuaElementObserverFunctions>(observer);
}

}  // namespace

Element callObserverFactory(Element observer, Element recycled, const Handle& handle) {
  FYRNE_ASSERT(exists(handle), "handle.exists()");
  FYRNE_ASSERT(observer.isValid(), "self");
  LuaElementObserverFunctions* functions = functionsOf(observer);
  FYRNE_ASSERT(functions != nullptr && !functions->namedFactoryTagId.has_value(),
               "state.factory.has_value() && !state.namedFactoryTagId.has_value()");
  // A factory whose state has closed was released while the prop stayed: it counts as one
  // that is not callable. A copy: the call may move or drop the record.
  const script::ScriptRef factory = functions->factory.value_or(script::ScriptRef());
  if (!isCallableRef(factory)) {
    functions->factory.reset();
    observer.removeProp(kFactoryProp);
    return Element{};
  }
  lua_State* L = factory.lua_state();
  const int top = lua_gettop(L);
  const bool withRecycled = recycled.isValid();
  LuaErrorCode failure = callWith(L, top, factory, handle, recycled);
  Element made;
  if (failure == LuaErrorCode::kOk) {
    // Only the first result counts. With top at 3 it sits in slot 4; if the height is still 3 the
    // factory returned nothing, which is reported as a failed cast, like a result that is no
    // Element.
    const Element* element = lua_gettop(L) > top ? script::toConstObject<Element>(L, top + 1) : nullptr;
    if (element != nullptr) {
      // Copied before lua_settop takes the result off the stack, after which Lua may collect the
      // object.
      made = *element;
    } else {
      failure = LuaErrorCode::kInvalidTypeCast;
    }
  }
  lua_settop(L, top);
  if (failure != LuaErrorCode::kOk) {
    if (withRecycled) {
      getLogger("script")->error("LuaObserver failed to call factory function with reusable element: {}",
                                 failureText(failure));
    } else {
      getLogger("script")->error("LuaObserver failed to call factory function: {}", failureText(failure));
    }
    return Element{};
  }
  return made;
}

Element createNamedObserverElement(Element observer, Element recycled, const Handle& handle) {
  FYRNE_ASSERT(exists(handle), "handle.exists()");
  FYRNE_ASSERT(observer.isValid(), "self");
  const LuaElementObserverFunctions* functions = functionsOf(observer);
  FYRNE_ASSERT(functions != nullptr && !functions->factory.has_value() && functions->namedFactoryTagId.has_value(),
               "!state.factory.has_value() && state.namedFactoryTagId.has_value()");
  // Taken by value before the element calls below, so that the tag does not depend on the record
  // staying in place.
  const TagId tag = *functions->namedFactoryTagId;
  const Any entity(handle.entity());
  // A recycled element is given the new entity and appended again instead of being rebuilt; with
  // reuse off it is left alone and a new child is created from the tag.
  if (recycled.isValid() && functions->reuseElements) {
    recycled.setProp(kEntityProp, entity);
    observer.children().append(recycled);
    return recycled;
  }
  Element made = observer.children().create(tag);
  if (made.isValid()) {
    made.setProp(kEntityProp, entity);
  }
  return made;
}

void callObserverUpdater(Element observer, Element element, const Handle& handle) {
  FYRNE_ASSERT(exists(handle), "handle.exists()");
  LuaElementObserverFunctions* functions = functionsOf(observer);
  if (functions == nullptr || !functions->updater.has_value()) {
    return;
  }
  // A local copy keeps the function referenced during the call, even if the script replaces or
  // clears the updater from inside it.
  const script::ScriptRef updater = *functions->updater;
  if (!isCallableRef(updater)) {
    functions->updater.reset();
    observer.removeProp(kUpdaterProp);
    return;
  }
  lua_State* L = updater.lua_state();
  const int top = lua_gettop(L);
  // The element is passed even when invalid, so the arguments keep their places.
  LuaErrorCode failure = LuaErrorCode::kOk;
  if (!script::makeRoom(L, 4)) {
    failure = LuaErrorCode::kStackOverflow;
  } else {
    updater.push(L);
    failure = script::pushObject(L, EntityHandle(handle));
    if (failure == LuaErrorCode::kOk) {
      failure = script::pushObject(L, Element(element));
    }
    if (failure == LuaErrorCode::kOk) {
      if (lua_pcall(L, 2, LUA_MULTRET, 0) != LUA_OK) {
        // An updater must return nothing. With top at 3, a single returned value raises the height
        // to 4 and is logged as a failure, although the function has already run.
        failure = LuaErrorCode::kInvokeFailed;
      } else if (lua_gettop(L) > top) {
        failure = LuaErrorCode::kInvalidTableSizeInCast;
      }
    }
  }
  lua_settop(L, top);
  if (failure != LuaErrorCode::kOk) {
    getLogger("script")->error("LuaObserver failed to call updater function: {}", failureText(failure));
  }
}

void setObserverFactory(const Element& observer, script::ScriptState& state, script::ScriptRef factory) {
  if (!observer.isValid()) {
    return;
  }
  // Connecting comes before storing: a change of state releases the factory and updater held so
  // far, and would release the new factory too if it were already in the record.
  connectScriptState(observer, &state);
  auto& functions = ElementImpl::getOrCreateState<LuaElementObserverFunctions>(observer);
  functions.factory = std::move(factory);
  functions.namedFactoryTagId.reset();
  // Set last, so the callback finds the record it asserts: a factory present and no named tag.
  Element(observer).setProp(kFactoryProp, Any(ObserverFactory{&callObserverFactory}));
}

void setNamedObserverFactory(const Element& observer, TagId tag) {
  if (!observer.isValid()) {
    return;
  }
  auto& functions = ElementImpl::getOrCreateState<LuaElementObserverFunctions>(observer);
  // The script factory has to go, as createNamedObserverElement asserts that only the tag is set.
  // No state is connected here, because a tag is not a script reference.
  functions.factory.reset();
  functions.reuseElements = true;
  functions.namedFactoryTagId = tag;
  Element(observer).setProp(kFactoryProp, Any(ObserverFactory{&createNamedObserverElement}));
}

void clearObserverFactory(const Element& observer) {
  if (!observer.isValid()) {
    return;
  }
  Element(observer).removeProp(kFactoryProp);
  ElementImpl::getOrCreateState<LuaElementObserverFunctions>(observer).factory.reset();
}

void setObserverUpdater(const Element& observer, script::ScriptState& state, script::ScriptRef updater) {
  if (!observer.isValid()) {
    return;
  }
  // When the state differs from the connected one, this also drops a script factory of the earlier
  // state, whose prop stays until callObserverFactory next runs and removes it.
  connectScriptState(observer, &state);
  ElementImpl::getOrCreateState<LuaElementObserverFunctions>(observer).updater = std::move(updater);
  Element(observer).setProp(kUpdaterProp, Any(ObserverUpdater{&callObserverUpdater}));
}

void clearObserverUpdater(const Element& observer, std::optional<bool> reuse) {
  if (!observer.isValid()) {
    return;
  }
  Element(observer).removeProp(kUpdaterProp);
  auto& functions = ElementImpl::getOrCreateState<LuaElementObserverFunctions>(observer);
  functions.updater.reset();
  // Without a value the reuse flag keeps its setting; `false` turns off the reuse that
  // setNamedObserverFactory switched on.
  if (reuse) {
    functions.reuseElements = *reuse;
  }
}

}  // namespace fyrne::gui::detail
