#include "fyrne/script/ScriptBindings.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <string_view>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/SystemContext.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaComponentData.h"
#include "fyrne/script/LuaLogger.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaResourceManager.h"
#include "fyrne/script/LuaStorage.h"
#include "fyrne/script/LuaTransaction.h"
#include "fyrne/script/LuaTypeInfo.h"
#include "fyrne/script/LuaUndoManager.h"
#include "fyrne/script/ScriptState.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "LuaAction.h"
#include "LuaActionRunner.h"
#include "LuaEventListener.h"
#include "LuaGroup.h"
#include "LuaObserver.h"

namespace fyrne::script {

namespace {

constexpr std::string_view kTraceHeader = "stack traceback:\n";

// `assert`: all arguments when the first holds; else raises the message (or "assertion
// failed!"), a line break and the trace, with the caller's position. Plain Lua C API.
int scriptAssert(lua_State* L) {
  luaL_checkany(L, 1);
  if (lua_toboolean(L, 1) != 0) {
    return lua_gettop(L);
  }
  lua_settop(L, 2);
  luaL_where(L, 1);
  if (lua_isnil(L, 2)) {
    lua_pushliteral(L, "assertion failed!");
  } else {
    luaL_tolstring(L, 2, nullptr);
  }
  lua_pushliteral(L, "\n");
  luaL_traceback(L, L, nullptr, 1);
  std::size_t length = 0;
  const char* trace = lua_tolstring(L, -1, &length);
  if (length >= kTraceHeader.size() && std::string_view(trace, kTraceHeader.size()) == kTraceHeader) {
    lua_pushlstring(L, trace + kTraceHeader.size(), length - kTraceHeader.size());
    lua_remove(L, -2);
  }
  lua_concat(L, 4);
  return lua_error(L);
}

// `print`: one info line per argument on the state's logger. A __tostring that fails raises
// here, where no C++ object is alive.
int scriptPrint(lua_State* L) {
  auto* state = static_cast<ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, i, &length);
    state->logger()->info("{}", std::string_view(text, length));
    lua_pop(L, 1);
  }
  return 0;
}

// ---- the binding steps, in their fixed order --------------------------------------------------

void bindBaseFunctions(ScriptState& state) {
  lua_State* L = state.L();
  lua_pushcfunction(L, scriptAssert);
  lua_setglobal(L, "assert");
  lua_pushlightuserdata(L, &state);
  lua_pushcclosure(L, scriptPrint, 1);
  lua_setglobal(L, "print");
  bindTypeInfoFunctions(L);
  lua_pushboolean(L, 0);
  lua_setglobal(L, "DEBUG");
}

// The classes Logger, then InstanceTable, the type information, meta types, data types, type
// tables, ByteSize and Path, ComponentData, StorageView, Storage and EntityHandle, the action
// runner and async handle, the event manager, Resource and ResourceManager, the action context
// and UndoManager. Each class is added here as it arrives, in this order.
void bindCoreClasses(ScriptState& state) {
  lua_State* L = state.L();
  bindLoggerClass(L);
  LuaClassBinder<LuaInstanceTable>(L, "InstanceTable").closePlainly();
  bindTypeInfoClasses(L);
  bindTypeClasses(L);
  bindComponentDataClass(L);
  bindStorageClasses(L);
  bindActionRunnerClasses(L);
  bindEventManagerClass(L);
  bindResourceClasses(L);
  bindActionContextClass(L);
  bindUndoManagerClass(L);
}

// Transaction, the observer, update observer and group classes, each given the storage, in this
// order.
void bindSystemClasses(ScriptState& state, Storage& storage) {
  bindTransactionClass(state.L(), storage);
  bindObserverClasses(state.L(), storage);
  bindGroupClass(state.L(), storage);
}

// Stores the object under `name` in the table on top.
template <typename T>
void setService(lua_State* L, const char* name, T object) {
  detail::throwOnPushError(pushObject(L, std::move(object)));
  lua_setfield(L, -2, name);
}

// The table `fyrne` with the system's services: "storage", "actionRunner", "eventManager",
// "resources", "undoManager", in this order.
void bindSystemTable(ScriptState& state, const SystemContext& context) {
  FYRNE_ASSERT(context.storage != nullptr && context.actionRunner != nullptr && context.eventManager != nullptr &&
               context.resources != nullptr && context.undoManager != nullptr);
  lua_State* L = state.L();
  if (lua_getglobal(L, "fyrne") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "fyrne");
  }
  setService(L, "storage", LuaStorage{context.storage});
  setService(L, "actionRunner", LuaActionRunner{context.actionRunner});
  detail::throwOnPushError(pushShared(L, std::make_shared<LuaEventManager>(context.eventManager)));
  lua_setfield(L, -2, "eventManager");
  setService(L, "resources", LuaResourceManager{context.resources});
  setService(L, "undoManager", LuaUndoManager{context.undoManager});
  lua_pop(L, 1);
}

}  // namespace

std::unique_ptr<ScriptState> bindScriptStateWithSystemContext(const SystemContext& context,
                                                              std::shared_ptr<spdlog::logger> logger) {
  auto state = std::make_unique<ScriptState>(std::move(logger), context.resources);
  state->logger()->trace("Binding script state with system context");
  bindBaseFunctions(*state);
  bindCoreClasses(*state);
  bindSystemClasses(*state, *context.storage);
  bindSystemTable(*state, context);
  FYRNE_ASSERT(context.actionRunner != nullptr);
  static_cast<void>(context.actionRunner->run(Any(actions::BindSystemScriptState{state.get()})));
  return state;
}

std::unique_ptr<ScriptState> bindPlainScriptState(ActionContext& context, std::shared_ptr<spdlog::logger> logger) {
  auto state = std::make_unique<ScriptState>(std::move(logger), context.resources());
  state->logger()->trace("Binding plain script state");
  bindBaseFunctions(*state);
  bindCoreClasses(*state);
  static_cast<void>(context.run(Any(actions::BindActionScriptState{state.get()}), context.entityId()));
  return state;
}

void setClassTypeId(lua_State* L, TypeId type) {
  FYRNE_ASSERT(lua_type(L, -3) == LUA_TTABLE, "(lua_type(L, (-3)) == LUA_TTABLE)");
  FYRNE_ASSERT(lua_type(L, -2) == LUA_TTABLE, "(lua_type(L, (-2)) == LUA_TTABLE)");
  FYRNE_ASSERT(lua_type(L, -1) == LUA_TTABLE, "(lua_type(L, (-1)) == LUA_TTABLE)");
  lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(type)));
  lua_setfield(L, -3, "_ti");  // the class table, below the static table
}

}  // namespace fyrne::script
