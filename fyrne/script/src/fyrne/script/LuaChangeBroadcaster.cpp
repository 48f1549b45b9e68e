#include "LuaChangeBroadcaster.h"

#include <spdlog/logger.h>

#include <string_view>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

namespace {

// Pushes the referenced value, nil for an empty reference.
void pushRef(lua_State* L, const ScriptRef& ref) {
  if (ref.valid()) {
    ref.push(L);
  } else {
    lua_pushnil(L);
  }
}

// Appends the value on top to the table at `table` under (border + 1); pops the value.
void append(lua_State* L, int table) {
  lua_rawseti(L, table, static_cast<lua_Integer>(lua_rawlen(L, table)) + 1);
}

// Sets every entry of the table at `table` whose value is raw-equal to the value at `value` to
// nil. Assigning nil to an existing field is allowed while `next` walks the table.
void removeEqual(lua_State* L, int table, int value) {
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    const bool equal = lua_rawequal(L, -1, value) != 0;
    lua_pop(L, 1);
    if (equal) {
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, table);
    }
  }
}

}  // namespace

LuaChangeBroadcaster::~LuaChangeBroadcaster() = default;

void LuaChangeBroadcaster::addChangeListener(const LuaInstanceTable& instance, const ScriptRef& listener,
                                             lua_State* L) {
  FYRNE_ASSERT(makeRoom(L, 4));
  const int top = lua_gettop(L);
  pushRef(L, listener);
  const int value = lua_gettop(L);
  if (!isCallable(L, value)) {
    lua_settop(L, top);
    raiseScriptError(L, "Change listener must be callable");
  }
  if (!m_listeners.valid()) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    m_listeners = ScriptRef(L, -1);
    lua_pop(L, 1);
  }
  m_listeners.push(L);
  lua_pushvalue(L, value);
  append(L, lua_gettop(L) - 1);
  instance.table.push(L);
  lua_pushvalue(L, value);
  append(L, lua_gettop(L) - 1);
  lua_settop(L, top);
}

void LuaChangeBroadcaster::removeChangeListener(const LuaInstanceTable& instance, const ScriptRef& listener,
                                                lua_State* L) {
  FYRNE_ASSERT(makeRoom(L, 6));
  const int top = lua_gettop(L);
  pushRef(L, listener);
  const int value = lua_gettop(L);
  if (m_listeners.valid()) {
    m_listeners.push(L);
    removeEqual(L, lua_gettop(L), value);
  }
  instance.table.push(L);
  removeEqual(L, lua_gettop(L), value);
  lua_settop(L, top);
}

void LuaChangeBroadcaster::notify() {
  if (!m_listeners.valid()) {
    return;
  }
  lua_State* L = m_listeners.lua_state();
  FYRNE_ASSERT(makeRoom(L, 8));
  const int top = lua_gettop(L);
  m_listeners.push(L);
  const int listeners = top + 1;
  // The snapshot holds key, value, key, value, ... and keeps the listeners alive for the walk.
  lua_newtable(L);
  const int snapshot = top + 2;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, listeners) != 0) {
    lua_pushvalue(L, -2);
    lua_rawseti(L, snapshot, ++count);
    lua_rawseti(L, snapshot, ++count);
  }
  for (lua_Integer i = 1; i < count && m_listeners.valid(); i += 2) {
    lua_rawgeti(L, snapshot, i + 1);
    lua_rawgeti(L, snapshot, i);
    lua_rawget(L, listeners);
    const bool present = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    if (!present) {
      lua_pop(L, 1);
      continue;
    }
    FYRNE_ASSERT(isCallable(L, -1));
    const int base = lua_gettop(L) - 1;
    std::string_view failure;
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
      failure = errorText(LuaErrorCode::kInvokeFailed);
    } else if (lua_gettop(L) > base) {
      failure = errorText(LuaErrorCode::kInvalidTableSizeInCast);
    }
    lua_settop(L, base);
    if (!failure.empty()) {
      getLogger("script")->error("LuaChangeBroadcaster callback has failed: {}", failure);
    }
  }
  lua_settop(L, top);
}

void LuaChangeBroadcaster::notifyHeld(std::shared_ptr<void> owner) {
  notify();
  if (owner.use_count() == 1 && m_listeners.valid()) {
    lua_State* L = m_listeners.lua_state();
    FYRNE_ASSERT(makeRoom(L, 2));
    pushCollected(L, std::move(owner));
    lua_pop(L, 1);
  }
}

}  // namespace fyrne::script
