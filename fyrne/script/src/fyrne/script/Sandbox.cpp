/*
 * Makes a state's globals read-only and can then lay a writable table over them, so that scripts
 * still read the shared values but write into a fresh table.
 */
#include "fyrne/script/Sandbox.h"

#include <lua.hpp>

#include "ClassSeal.h"
#include "fyrne/script/ReadOnly.h"

namespace fyrne::script {

void sandbox(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const int globals = lua_gettop(L);
  if (isReadOnly(L, globals)) {
    lua_pop(L, 1);
    return;
  }
  // The tables first, collected before any is sealed.
  lua_newtable(L);
  const int tables = lua_gettop(L);
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, globals) != 0) {
    if (lua_type(L, -1) == LUA_TTABLE && !lua_rawequal(L, -1, globals)) {
      lua_rawseti(L, tables, ++count);
    } else {
      lua_pop(L, 1);
    }
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, tables, i);
    makeReadOnly(L, -1);
    lua_pop(L, 1);
  }
  // All strings share one metatable, so it is reached through a string pushed just for that.
  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1) != 0) {
    makeReadOnly(L, -1, ReadOnlyForm::kHiddenMetatable);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  makeReadOnly(L, globals);
  lua_settop(L, globals - 1);
  // The metatables last, once every read-only table is made.
  sealClasses(L);
  sealReadOnlyTables(L);
}

void sandboxThread(lua_State* L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_setfield(L, -2, "__index");
  makeReadOnly(L, -1, ReadOnlyForm::kHiddenMetatable);
  lua_setmetatable(L, -2);
  // The registry is shared by all coroutines of a state, so chunks loaded from now on get the new
  // table, while functions loaded earlier keep the old one.
  lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
}

}  // namespace fyrne::script
