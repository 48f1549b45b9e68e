#include "fyrne/script/ReadOnly.h"

#include <lua.hpp>

#include <cstring>

// Everything here is plain Lua C API without C++ objects, so a Lua error raised on the way
// skips no destructor.

namespace fyrne::script {

namespace {

// Registry keys (their addresses) of the bookkeeping tables, all with weak keys:
// read-only table -> hidden table with its contents (for a view: the metatable it shows);
char kHiddenKey;
// read-only table -> the metatable it had before;
char kOriginalMetatableKey;
// hidden metatable -> its read-only view;
char kViewKey;
// the replacement of `next`, handed out by __pairs.
char kNextKey;
// metatable -> true when its own __newindex refuses writes (keepNewIndexWhenReadOnly);
char kKeepNewIndexKey;
// Registry key of the flag that sealReadOnlyTables sets.
char kSealedKey;

constexpr const char* kRefusal = "attempt to modify a readonly table";

// Pushes the bookkeeping table of `key`, created on first use.
void pushBook(lua_State* L, const void* key) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) {
    return;
  }
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

// Pushes book[value at index]; returns its type.
int lookUp(lua_State* L, const void* key, int index) {
  index = lua_absindex(L, index);
  pushBook(L, key);
  lua_pushvalue(L, index);
  const int type = lua_rawget(L, -2);
  lua_remove(L, -2);
  return type;
}

// book[value at keyIndex] = top value; pops the value.
void enter(lua_State* L, const void* key, int keyIndex) {
  keyIndex = lua_absindex(L, keyIndex);
  pushBook(L, key);
  lua_pushvalue(L, keyIndex);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// When the value at `index` is a read-only table, replaces it with its hidden table.
bool replaceWithHidden(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) {
    return false;
  }
  if (lookUp(L, &kHiddenKey, index) != LUA_TTABLE) {
    lua_pop(L, 1);
    return false;
  }
  lua_replace(L, index);
  return true;
}

// Whether the value at `index` has a metatable that only a read-only view shows.
bool hasHiddenMetatable(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_getmetatable(L, index) == 0) {
    return false;
  }
  const bool hidden = lookUp(L, &kViewKey, -1) == LUA_TTABLE;
  lua_pop(L, 2);
  return hidden;
}

// Calls upvalue 1 (the original function) with all arguments and returns all its results.
int callOriginal(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int refuse(lua_State* L) {
  return luaL_error(L, "%s", kRefusal);
}

int readOnlyLength(lua_State* L) {
  replaceWithHidden(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, 1)));
  return 1;
}

int readOnlyPairs(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kNextKey);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// next, rawget and rawlen: on a read-only table they read its hidden table.
int readThrough(lua_State* L) {
  replaceWithHidden(L, 1);
  return callOriginal(L);
}

int guardedRawset(lua_State* L) {
  if (isReadOnly(L, 1) || lookUp(L, &kViewKey, 1) == LUA_TTABLE) {
    return refuse(L);
  }
  lua_settop(L, 3);
  return callOriginal(L);
}

int guardedSetmetatable(lua_State* L) {
  if (isReadOnly(L, 1) || hasHiddenMetatable(L, 1)) {
    return refuse(L);
  }
  return callOriginal(L);
}

int guardedGetmetatable(lua_State* L) {
  if (isReadOnly(L, 1)) {
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) {
      return 1;
    }
    if (lookUp(L, &kOriginalMetatableKey, 1) != LUA_TTABLE) {
      lua_pushnil(L);
    }
    return 1;
  }
  if (lua_getmetatable(L, 1) != 0) {
    if (lookUp(L, &kViewKey, -1) == LUA_TTABLE) {
      return 1;
    }
    lua_pop(L, 2);
  }
  return callOriginal(L);
}

void replaceBaseFunction(lua_State* L, const char* name, lua_CFunction replacement) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, replacement, 1);
  lua_setglobal(L, name);
}

// The metatable of a read-only table whose reads go to `hidden`: copies the metamethods of
// `original` (0 for none) that still make sense, then the read-through and refusing ones.
void pushProxyMetatable(lua_State* L, int hidden, int original) {
  lua_newtable(L);
  if (original != 0) {
    lua_pushnil(L);
    while (lua_next(L, original) != 0) {
      const bool skip = lua_type(L, -2) == LUA_TSTRING &&
                        (std::strcmp(lua_tostring(L, -2), "__gc") == 0 || std::strcmp(lua_tostring(L, -2), "__mode") == 0 ||
                         std::strcmp(lua_tostring(L, -2), "__close") == 0 ||
                         std::strcmp(lua_tostring(L, -2), "__metatable") == 0);
      if (skip) {
        lua_pop(L, 1);
      } else {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
      }
    }
  }
  lua_pushvalue(L, hidden);
  lua_setfield(L, -2, "__index");
  bool keepNewIndex = false;
  if (original != 0) {
    keepNewIndex = lookUp(L, &kKeepNewIndexKey, original) != LUA_TNIL;
    lua_pop(L, 1);
  }
  if (keepNewIndex) {
    lua_getfield(L, original, "__newindex");
  } else {
    lua_pushcfunction(L, refuse);
  }
  lua_setfield(L, -2, "__newindex");
  if (lua_getfield(L, -1, "__len") == LUA_TNIL) {
    lua_pushcfunction(L, readOnlyLength);
    lua_setfield(L, -3, "__len");
  }
  lua_pop(L, 1);
  if (lua_getfield(L, -1, "__pairs") == LUA_TNIL) {
    lua_pushcfunction(L, readOnlyPairs);
    lua_setfield(L, -3, "__pairs");
  }
  lua_pop(L, 1);
  if (isSealed(L)) {
    sealMetatable(L, -1);
  }
}

}  // namespace

bool isReadOnly(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) {
    return false;
  }
  const bool readOnly = lookUp(L, &kHiddenKey, index) == LUA_TTABLE;
  lua_pop(L, 1);
  return readOnly;
}

void makeReadOnly(lua_State* L, int index, ReadOnlyForm form) {
  index = lua_absindex(L, index);
  luaL_checktype(L, index, LUA_TTABLE);
  if (isReadOnly(L, index)) {
    return;
  }
  if (form == ReadOnlyForm::kHiddenMetatable) {
    if (lookUp(L, &kViewKey, index) == LUA_TTABLE) {
      lua_pop(L, 1);
      return;
    }
    lua_pop(L, 1);
    lua_newtable(L);  // the view
    const int view = lua_gettop(L);
    pushProxyMetatable(L, index, 0);
    lua_setmetatable(L, view);
    lua_pushvalue(L, index);
    enter(L, &kHiddenKey, view);
    lua_pushvalue(L, view);
    enter(L, &kViewKey, index);
    lua_pop(L, 1);
    return;
  }
  lua_newtable(L);  // the hidden table
  const int hidden = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, hidden);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, index);  // clearing a field during the traversal is allowed
  }
  int original = 0;
  if (lua_getmetatable(L, index) != 0) {
    original = lua_gettop(L);
    lua_pushvalue(L, original);
    lua_setmetatable(L, hidden);  // inherited lookups keep working behind the hidden table
    lua_pushvalue(L, original);
    enter(L, &kOriginalMetatableKey, index);
  }
  pushProxyMetatable(L, hidden, original);
  lua_setmetatable(L, index);
  lua_pushvalue(L, hidden);
  enter(L, &kHiddenKey, index);
  lua_settop(L, hidden - 1);
}

void keepNewIndexWhenReadOnly(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_pushboolean(L, 1);
  enter(L, &kKeepNewIndexKey, index);
}

void sealMetatable(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_pushliteral(L, "__metatable");
  lua_pushstring(L, kSealedMetatable);
  lua_rawset(L, index);
}

void sealReadOnlyTables(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kSealedKey);
  pushBook(L, &kHiddenKey);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    lua_getmetatable(L, -1);
    sealMetatable(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

bool isSealed(lua_State* L) {
  const bool sealed = lua_rawgetp(L, LUA_REGISTRYINDEX, &kSealedKey) != LUA_TNIL;
  lua_pop(L, 1);
  return sealed;
}

void installReadOnlySupport(lua_State* L) {
  replaceBaseFunction(L, "next", readThrough);
  lua_getglobal(L, "next");
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kNextKey);
  replaceBaseFunction(L, "rawget", readThrough);
  replaceBaseFunction(L, "rawlen", readThrough);
  replaceBaseFunction(L, "rawset", guardedRawset);
  replaceBaseFunction(L, "setmetatable", guardedSetmetatable);
  replaceBaseFunction(L, "getmetatable", guardedGetmetatable);
}

}  // namespace fyrne::script
