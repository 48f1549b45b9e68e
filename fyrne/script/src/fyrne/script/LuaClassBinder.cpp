#include "fyrne/script/LuaClassBinder.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>

#include "ClassSeal.h"
#include "fyrne/Assert.h"
#include "fyrne/script/ReadOnly.h"

namespace fyrne::script {

namespace {

// Keys (their addresses) of the binder's fields in class tables: the class's registry key, whether
// the table is a const table, its base class tables with the pointer casts into them, its
// property getters and setters, its index and newindex fallbacks, its const table and its static table.
char kClassKeyField;
char kConstField;
char kParentsField;
char kCastsField;
char kPropertiesField;
char kSettersField;
char kFallbackField;
char kNewIndexFallbackField;
char kConstTableField;
char kStaticField;
char kStaticMembersField;
char kStaticPropertiesField;
// Registry key of the list of registered class tables.
char kRegisteredClasses;

using Cast = void* (*)(void*);

// ---- objects ------------------------------------------------------------------------------------
// The functions the class tables hold are plain Lua C API: an error they raise skips no destructor.

// Destroys the native object of the userdata at `index` unless that happened already.
void collectObject(lua_State* L, int index) {
  auto* header = static_cast<detail::ObjectHeader*>(lua_touserdata(L, index));
  if (header != nullptr && header->destroy != nullptr) {
    header->destroy(header);
    header->destroy = nullptr;
    header->object = nullptr;
  }
}

int collectObject(lua_State* L) {
  collectObject(L, 1);
  return 0;
}

// "{Name}: 0x{address}" with the class name as upvalue.
int defaultObjectText(lua_State* L) {
  const auto* header = static_cast<const detail::ObjectHeader*>(lua_touserdata(L, 1));
  char address[32];
  std::snprintf(address, sizeof(address), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(header != nullptr ? header->object : nullptr)));
  lua_pushfstring(L, "%s: 0x%s", lua_tostring(L, lua_upvalueindex(1)), address);
  return 1;
}

// Walks the class table at `table` and its bases for the class with `key`; the object pointer
// cast along the way, or null.
void* castTo(lua_State* L, int table, const void* key, void* object) {
  table = lua_absindex(L, table);
  lua_rawgetp(L, table, &kClassKeyField);
  const bool same = lua_touserdata(L, -1) == key;
  lua_pop(L, 1);
  if (same) {
    return object;
  }
  void* result = nullptr;
  if (lua_rawgetp(L, table, &kParentsField) == LUA_TTABLE) {
    lua_rawgetp(L, table, &kCastsField);
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, -2));
    for (lua_Integer i = 1; i <= count && result == nullptr; ++i) {
      lua_rawgeti(L, -1, i);
      const auto cast = reinterpret_cast<Cast>(lua_touserdata(L, -1));
      lua_pop(L, 1);
      lua_rawgeti(L, -2, i);
      result = castTo(L, -1, key, cast(object));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return result;
}

// Runs `find` on each base of the class table at `table` in order until one pushes its result,
// which it leaves on top; false, pushing nothing, when no base has it.
template <typename Find>
bool findInBases(lua_State* L, int table, Find find) {
  bool found = false;
  if (lua_rawgetp(L, table, &kParentsField) == LUA_TTABLE) {
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= count && !found; ++i) {
      lua_rawgeti(L, -1, i);
      found = find(-1);
      lua_remove(L, found ? -2 : -1);
    }
  }
  if (found) {
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
  }
  return found;
}

// Pushes the member `key` of the class table at `table` or of its bases: a raw field, or a
// property read from the object at 1. Returns false, pushing nothing, when there is none.
bool findMember(lua_State* L, int table, int key) {
  table = lua_absindex(L, table);
  lua_pushvalue(L, key);
  if (lua_rawget(L, table) != LUA_TNIL) {
    return true;
  }
  lua_pop(L, 1);
  if (lua_rawgetp(L, table, &kPropertiesField) == LUA_TTABLE) {
    lua_pushvalue(L, key);
    if (lua_rawget(L, -2) == LUA_TFUNCTION) {
      lua_remove(L, -2);
      lua_pushvalue(L, 1);
      lua_call(L, 1, 1);
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return findInBases(L, table, [&](int base) { return findMember(L, base, key); });
}

// Pushes the first fallback stored under `field` (index or newindex) in the class table at
// `table` or its bases; false when none.
bool findFallback(lua_State* L, int table, const void* field) {
  table = lua_absindex(L, table);
  if (lua_rawgetp(L, table, field) == LUA_TFUNCTION) {
    return true;
  }
  lua_pop(L, 1);
  return findInBases(L, table, [&](int base) { return findFallback(L, base, field); });
}

// Pushes the entry `key` of the property getters or setters (`field`) of the class table at
// `table` or of a base; false, pushing nothing, when there is none.
bool findAccessor(lua_State* L, int table, int key, const void* field) {
  table = lua_absindex(L, table);
  if (lua_rawgetp(L, table, field) == LUA_TTABLE) {
    lua_pushvalue(L, key);
    if (lua_rawget(L, -2) != LUA_TNIL) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return findInBases(L, table, [&](int base) { return findAccessor(L, base, key, field); });
}

int indexObject(lua_State* L) {
  lua_settop(L, 2);
  if (lua_getmetatable(L, 1) == 0) {
    return 0;
  }
  // In a sealed state the finaliser is the collector's alone: called by a chunk it would destroy
  // an object that later chunks still hold (a service in the global table `fyrne`).
  if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "__gc") == 0 && isSealed(L)) {
    lua_pushnil(L);
    return 1;
  }
  if (findMember(L, 3, 2)) {
    return 1;
  }
  if (findFallback(L, 3, &kFallbackField)) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int newIndexObject(lua_State* L) {
  lua_settop(L, 3);
  if (lua_getmetatable(L, 1) != 0) {
    const int table = lua_gettop(L);
    if (findAccessor(L, table, 2, &kSettersField)) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 3);
      lua_call(L, 2, 0);
      return 0;
    }
    if (findAccessor(L, table, 2, &kPropertiesField)) {
      return luaL_error(L, "'%s' is read-only", luaL_tolstring(L, 2, nullptr));
    }
    if (findFallback(L, table, &kNewIndexFallbackField)) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 2);
      lua_pushvalue(L, 3);
      lua_call(L, 3, 0);
      return 0;
    }
  }
  return luaL_error(L, "no writable member '%s'", luaL_tolstring(L, 2, nullptr));
}

// Writes to a static table: a static property is read-only, any other key names nothing
// writable (upvalue 1 the static properties). It never writes, so a read-only view of the
// static table keeps it.
int refuseStaticWrite(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    return luaL_error(L, "'%s' is read-only", luaL_tolstring(L, 2, nullptr));
  }
  return luaL_error(L, "no writable member '%s'", luaL_tolstring(L, 2, nullptr));
}

// Reads of a static table with static properties: a static member, else the value of the
// property's getter, else nil (upvalues: static members, static properties).
int indexStatic(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    return 1;
  }
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
    lua_call(L, 0, 1);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// `__eq` answers false unless both operands are objects of this very class (upvalue 1 the key,
// upvalue 2 the registered function).
int guardedEquals(lua_State* L) {
  for (int i = 1; i <= 2; ++i) {
    bool same = false;
    if (lua_type(L, i) == LUA_TUSERDATA && lua_getmetatable(L, i) != 0) {
      lua_rawgetp(L, -1, &kClassKeyField);
      same = lua_touserdata(L, -1) == lua_touserdata(L, lua_upvalueindex(1));
      lua_pop(L, 2);
    }
    if (!same) {
      lua_pushboolean(L, 0);
      return 1;
    }
  }
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// The class tables of a new class: both object tables and the static table, filled with the
// binder's fields; leaves const, class and static table on the stack.
void createClass(lua_State* L, const void* key, const void* constKey, const std::string& implName) {
  lua_newtable(L);  // const table
  lua_newtable(L);  // class table
  lua_newtable(L);  // setters, shared by both
  lua_newtable(L);  // properties, shared by both
  for (int table : {-4, -3}) {
    const int index = lua_absindex(L, table);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawsetp(L, index, &kClassKeyField);
    lua_pushboolean(L, table == -4 ? 1 : 0);
    lua_rawsetp(L, index, &kConstField);
    lua_newtable(L);
    lua_rawsetp(L, index, &kParentsField);
    lua_newtable(L);
    lua_rawsetp(L, index, &kCastsField);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, index, &kPropertiesField);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, index, &kSettersField);
    lua_pushcfunction(L, indexObject);
    lua_setfield(L, index, "__index");
    lua_pushcfunction(L, newIndexObject);
    lua_setfield(L, index, "__newindex");
    lua_pushcfunction(L, collectObject);
    lua_setfield(L, index, "__gc");
    lua_pushlstring(L, implName.data(), implName.size());
    lua_pushcclosure(L, defaultObjectText, 1);
    lua_setfield(L, index, "__tostring");
    lua_pushlstring(L, implName.data(), implName.size());
    lua_setfield(L, index, "__name");
  }
  lua_pop(L, 2);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, &kConstTableField);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, constKey);

  lua_newtable(L);  // static table
  lua_newtable(L);  // its metatable
  lua_newtable(L);  // static members
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, &kStaticMembersField);
  lua_setfield(L, -2, "__index");
  lua_newtable(L);  // static properties
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, &kStaticPropertiesField);
  lua_pushcclosure(L, refuseStaticWrite, 1);
  lua_setfield(L, -2, "__newindex");
  keepNewIndexWhenReadOnly(L, -1);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, &kStaticField);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -4, &kStaticField);
}

// Appends the class table at `table` to the state's list of registered classes.
void recordClass(lua_State* L, int table) {
  table = lua_absindex(L, table);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegisteredClasses) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kRegisteredClasses);
  }
  lua_pushvalue(L, table);
  lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
}

// Stores the value on top as a raw global and pops it.
void setRawGlobal(lua_State* L, const std::string& name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// ---- overload sets ------------------------------------------------------------------------------

struct OverloadSet {
  std::string name;
  int first = 1;
  int excluded = 0;
  std::vector<detail::Overload> overloads;

  int run(lua_State* L) {
    if (overloads.size() == 1) {
      return overloads.front().call(L, first);
    }
    const int given = lua_gettop(L) - excluded;
    std::string lines;
    int number = 0;
    for (detail::Overload& overload : overloads) {
      ++number;
      if (overload.arity != given) {
        lines += fmt::format("\nSkipped overload #{} with unmatched arity of {} instead of {}", number,
                             overload.arity, given);
        continue;
      }
      if (!overload.check(L, first)) {
        lines += fmt::format("\nSkipped overload #{} with unmatched argument types", number);
        continue;
      }
      const int top = lua_gettop(L);
      try {
        return overload.call(L, first);
      } catch (const ScriptError& error) {
        lua_settop(L, top);
        lines += "\n";
        lines += error.what();
      }
    }
    throw ScriptError(fmt::format("All {} overloads of {} returned an error:{}", overloads.size(), name, lines));
  }
};

// Runs the set; on failure leaves the message on the stack and returns -1. No C++ object is
// alive when it returns.
int runOverloadSet(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string message;
  try {
    return set->run(L);
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unknown error";
  }
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  return -1;
}

int dispatchOverloads(lua_State* L) {
  const int results = runOverloadSet(L);
  if (results < 0) {
    return lua_error(L);
  }
  return results;
}

// ---- wrapped classes ----------------------------------------------------------------------------
// Upvalues of the wrapper functions: the implementation class's key, then per function.

// Pushes the implementation object of the wrapper at 1 and returns its index; 0 when the
// argument is no wrapper of the class with the key at upvalue `keyUpvalue`.
int implementationOf(lua_State* L, int keyUpvalue) {
  if (lua_type(L, 1) != LUA_TTABLE) {
    return 0;
  }
  lua_getfield(L, 1, "i");
  if (detail::toObject(L, -1, lua_touserdata(L, lua_upvalueindex(keyUpvalue)), true) == nullptr) {
    lua_pop(L, 1);
    return 0;
  }
  return lua_gettop(L);
}

// Upvalues: key, method table.
int indexWrapper(lua_State* L) {
  lua_settop(L, 2);
  const int object = implementationOf(L, 1);
  if (object == 0) {
    return luaL_error(L, "Failed to call function %s: invalid object", luaL_tolstring(L, 2, nullptr));
  }
  if (lua_type(L, 2) == LUA_TSTRING) {
    lua_pushvalue(L, 2);
    if (lua_gettable(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
      return 1;
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_gettable(L, object);
  return 1;
}

// Pushes an InstanceTable object referring to the table at `index`; false on failure.
bool pushInstanceTable(lua_State* L, int index) {
  try {
    return pushObject(L, LuaInstanceTable{ScriptRef(L, index)}) == LuaErrorCode::kOk;
  } catch (...) {
    return false;
  }
}

// Upvalues: key, method name, instance-table flag.
int forwardMethod(lua_State* L) {
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  const int count = lua_gettop(L);
  const int object = implementationOf(L, 1);
  if (object == 0) {
    return luaL_error(L, "Failed to call function %s: invalid object", name);
  }
  const bool withInstanceTable = lua_toboolean(L, lua_upvalueindex(3)) != 0;
  int instanceTable = 0;
  if (withInstanceTable) {
    lua_getfield(L, 1, "t");
    const bool pushed = pushInstanceTable(L, -1);
    if (!pushed) {
      return luaL_error(L, "Failed to call function %s: %s", name,
                        errorText(LuaErrorCode::kClassNotRegistered).data());
    }
    lua_remove(L, -2);
    instanceTable = lua_gettop(L);
  }
  lua_getfield(L, object, name);
  lua_pushvalue(L, object);
  int arguments = 1;
  if (withInstanceTable) {
    lua_pushvalue(L, instanceTable);
    ++arguments;
  }
  for (int i = 2; i <= count; ++i) {
    lua_pushvalue(L, i);
    ++arguments;
  }
  const int status = lua_pcall(L, arguments, 1, 0);
  if (withInstanceTable) {
    // The InstanceTable object holds a registry reference to the wrapper's table; released now,
    // so that a dropped wrapper goes with the next collection instead of the one after it.
    collectObject(L, instanceTable);
  }
  if (status != LUA_OK) {
    return luaL_error(L, "Failed to call function %s: %s", name,
                      lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "Unknown error");
  }
  return 1;
}

// Upvalues: key, metamethod name.
int forwardMetamethod(lua_State* L) {
  const int object = implementationOf(L, 1);
  if (object == 0) {
    return luaL_error(L, "Failed to call function %s: invalid object", lua_tostring(L, lua_upvalueindex(2)));
  }
  lua_getfield(L, object, lua_tostring(L, lua_upvalueindex(2)));
  lua_pushvalue(L, object);
  const int base = lua_gettop(L) - 2;
  if (lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK) {
    return luaL_error(L, "%s", errorText(LuaErrorCode::kInvokeFailed).data());
  }
  if (lua_gettop(L) == base) {
    return luaL_error(L, "%s", errorText(LuaErrorCode::kInvalidTypeCast).data());
  }
  lua_settop(L, base + 1);
  return 1;
}

// Upvalues: key, script name.
int defaultWrapperText(lua_State* L) {
  const int object = implementationOf(L, 1);
  if (object == 0) {
    return luaL_error(L, "Failed to call function __tostring: invalid object");
  }
  lua_pushstring(L, lua_tostring(L, lua_upvalueindex(2)));
  lua_pushliteral(L, " [");
  luaL_tolstring(L, object, nullptr);
  lua_pushliteral(L, "]");
  lua_concat(L, 4);
  return 1;
}

// Upvalues: key.
int forwardText(lua_State* L) {
  const int object = implementationOf(L, 1);
  if (object == 0) {
    return luaL_error(L, "Failed to call function __tostring: invalid object");
  }
  luaL_tolstring(L, object, nullptr);
  return 1;
}

// The global constructor function. Upvalues: key, script name, implementation name, wrapper
// metatable, method table.
int constructWrapper(lua_State* L) {
  const int count = lua_gettop(L);
  const void* key = lua_touserdata(L, lua_upvalueindex(1));
  const char* scriptName = lua_tostring(L, lua_upvalueindex(2));
  int object = 1;
  if (count != 1 || detail::toObject(L, 1, key, true) == nullptr) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(L, -1, lua_tostring(L, lua_upvalueindex(3)));
    lua_remove(L, -2);
    if (!isCallable(L, -1)) {
      return luaL_error(L, "Failed to construct instance of %s with %d arguments: Instance factory not found", scriptName,
                        count);
    }
    for (int i = 1; i <= count; ++i) {
      lua_pushvalue(L, i);
    }
    if (lua_pcall(L, count, 1, 0) != LUA_OK) {
      return luaL_error(L, "Failed to call function: %s",
                        lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "Unknown error");
    }
    if (detail::toObject(L, -1, key, true) == nullptr) {
      return luaL_error(L, "Failed to construct instance of %s with %d arguments: Factory returned unexpected type",
                        scriptName, count);
    }
    object = lua_gettop(L);
  }
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, object);
  lua_setfield(L, -2, "i");
  lua_pushvalue(L, lua_upvalueindex(5));
  lua_setfield(L, -2, "f");
  lua_newtable(L);
  lua_setfield(L, -2, "t");
  lua_pushvalue(L, lua_upvalueindex(4));
  lua_setmetatable(L, -2);
  makeReadOnly(L, -1);
  return 1;
}

}  // namespace

namespace detail {

LuaResult<ObjectHeader*> newObject(lua_State* L, const void* key, std::size_t size) {
  if (!makeRoom(L, 2)) {
    return LuaErrorCode::kStackOverflow;
  }
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
    lua_pop(L, 1);
    return LuaErrorCode::kClassNotRegistered;
  }
  auto* header = static_cast<ObjectHeader*>(lua_newuserdatauv(L, size, 0));
  header->object = nullptr;
  header->destroy = nullptr;
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  return header;
}

void* toObject(lua_State* L, int index, const void* key, bool allowConst) {
  if (lua_type(L, index) != LUA_TUSERDATA || !makeRoom(L, 6)) {
    return nullptr;
  }
  auto* header = static_cast<ObjectHeader*>(lua_touserdata(L, index));
  if (lua_getmetatable(L, index) == 0) {
    return nullptr;
  }
  void* result = nullptr;
  if (lua_rawgetp(L, -1, &kClassKeyField) == LUA_TLIGHTUSERDATA) {
    lua_rawgetp(L, -2, &kConstField);
    const bool isConst = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if ((allowConst || !isConst) && header->object != nullptr) {
      result = castTo(L, -2, key, header->object);
    }
  }
  lua_pop(L, 2);
  return result;
}

bool hasClass(lua_State* L, const void* key) {
  const bool found = lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE;
  lua_pop(L, 1);
  return found;
}

ArgumentError::ArgumentError(int position, LuaErrorCode code)
    : ScriptError(fmt::format("Error decoding argument #{}: {}", position, errorText(code))),
      m_position(position),
      m_code(code) {}

void throwArgumentError(int position, LuaErrorCode code) {
  throw ArgumentError(position, code);
}

void setCollectedMetatable(lua_State* L, const void* key, lua_CFunction collect) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
  }
  lua_setmetatable(L, -2);
}

void pushOverloads(lua_State* L, std::string name, int first, int excluded, std::vector<Overload> overloads) {
  pushCollected(L, OverloadSet{std::move(name), first, excluded, std::move(overloads)});
  lua_pushcclosure(L, dispatchOverloads, 1);
}

ScriptRef wrapTop(lua_State* L, std::string_view scriptName) {
  const int top = lua_gettop(L) - 1;
  // Not a raw read: the globals of a sandboxed state fall through to the sealed ones.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  pushText(L, scriptName);
  lua_gettable(L, -2);
  lua_remove(L, -2);
  const bool callable = isCallable(L, -1);
  lua_insert(L, -2);
  if (!callable || lua_pcall(L, 1, 1, 0) != LUA_OK || lua_type(L, -1) != LUA_TTABLE) {
    lua_settop(L, top);
    throw ScriptError("Failed to create instance of wrapped class");
  }
  ScriptRef wrapper(L, -1);
  lua_settop(L, top);
  return wrapper;
}

ClassBuilder::ClassBuilder(lua_State* L, const void* key, const void* constKey, std::string_view scriptName,
                           std::string_view implName)
    : m_L(L), m_key(key), m_base(lua_gettop(L)), m_scriptName(scriptName), m_implName(implName) {
  FYRNE_ASSERT(makeRoom(L, 12));
  FYRNE_ASSERT(!isSealed(L), "classes are bound before the state is sealed");
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) {
    lua_rawgetp(L, -1, &kConstTableField);
    lua_insert(L, -2);
    lua_rawgetp(L, -1, &kStaticField);
  } else {
    lua_pop(L, 1);
    createClass(L, key, constKey, m_implName);
    recordClass(L, -2);
  }
  lua_pushvalue(L, -1);
  setRawGlobal(L, m_implName);
}

ClassBuilder::~ClassBuilder() {
  if (m_open) {
    close();
  }
}

void ClassBuilder::close() {
  lua_settop(m_L, m_base);
  m_open = false;
}

void ClassBuilder::addParent(const void* parentKey, void* (*cast)(void*)) {
  lua_State* L = m_L;
  FYRNE_ASSERT(lua_rawgetp(L, LUA_REGISTRYINDEX, parentKey) == LUA_TTABLE, "base class bound first");
  for (int table = m_base + 1; table <= m_base + 2; ++table) {
    // The const table takes the base's const table.
    if (table == m_base + 1) {
      lua_rawgetp(L, -1, &kConstTableField);
    } else {
      lua_pushvalue(L, -1);
    }
    lua_rawgetp(L, table, &kParentsField);
    lua_insert(L, -2);
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    lua_pop(L, 1);
    lua_rawgetp(L, table, &kCastsField);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(cast));
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void ClassBuilder::addMember(std::string_view name, bool isConst, bool instanceTable, std::vector<Overload> overloads) {
  lua_State* L = m_L;
  if (name.starts_with("__") && !instanceTable) {
    m_metamethods.emplace_back(name);
  } else {
    m_methods.emplace_back(std::string(name), instanceTable);
  }
  if (name == "__gc") {
    return;
  }
  pushOverloads(L, fmt::format("{}", name), 1, 1, std::move(overloads));
  if (name == "__eq") {
    lua_pushlightuserdata(L, const_cast<void*>(m_key));
    lua_insert(L, -2);
    lua_pushcclosure(L, guardedEquals, 2);
  }
  for (int table = isConst ? m_base + 1 : m_base + 2; table <= m_base + 2; ++table) {
    pushText(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
  }
  lua_pop(L, 1);
}

// Stores the accessor under `name` in the getters or setters (`field`) of the class table.
void storeAccessor(lua_State* L, int classTable, const void* field, std::string_view name, Overload accessor) {
  std::vector<Overload> overloads;
  overloads.push_back(std::move(accessor));
  lua_rawgetp(L, classTable, field);
  pushText(L, name);
  pushOverloads(L, std::string(name), 1, 1, std::move(overloads));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ClassBuilder::addProperty(std::string_view name, Overload getter) {
  m_properties.emplace_back(name);
  storeAccessor(m_L, m_base + 2, &kPropertiesField, name, std::move(getter));
}

void ClassBuilder::addSetter(std::string_view name, Overload setter) {
  storeAccessor(m_L, m_base + 2, &kSettersField, name, std::move(setter));
}

void ClassBuilder::addIndexFallback(Overload fallback) {
  lua_State* L = m_L;
  std::vector<Overload> overloads;
  overloads.push_back(std::move(fallback));
  pushOverloads(L, "__index", 1, 1, std::move(overloads));
  lua_pushvalue(L, -1);
  lua_rawsetp(L, m_base + 1, &kFallbackField);
  lua_rawsetp(L, m_base + 2, &kFallbackField);
}

void ClassBuilder::addNewIndexFallback(Overload fallback) {
  lua_State* L = m_L;
  std::vector<Overload> overloads;
  overloads.push_back(std::move(fallback));
  pushOverloads(L, "__newindex", 1, 1, std::move(overloads));
  lua_pushvalue(L, -1);
  lua_rawsetp(L, m_base + 1, &kNewIndexFallbackField);
  lua_rawsetp(L, m_base + 2, &kNewIndexFallbackField);
}

void ClassBuilder::addConstructors(std::vector<Overload> overloads) {
  lua_State* L = m_L;
  lua_getmetatable(L, m_base + 3);
  pushOverloads(L, "__call", 2, 1, std::move(overloads));
  lua_setfield(L, -2, "__call");
  lua_pop(L, 1);
}

void ClassBuilder::addStaticFunction(std::string_view name, std::vector<Overload> overloads) {
  lua_State* L = m_L;
  lua_getmetatable(L, m_base + 3);
  lua_rawgetp(L, -1, &kStaticMembersField);
  pushText(L, name);
  pushOverloads(L, std::string(name), 1, 0, std::move(overloads));
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void ClassBuilder::addStaticProperty(std::string_view name, Overload getter) {
  lua_State* L = m_L;
  lua_getmetatable(L, m_base + 3);
  const int metatable = lua_gettop(L);
  lua_rawgetp(L, metatable, &kStaticPropertiesField);
  pushText(L, name);
  std::vector<Overload> overloads;
  overloads.push_back(std::move(getter));
  pushOverloads(L, std::string(name), 1, 0, std::move(overloads));
  lua_rawset(L, -3);
  // Reads now go through the getters as well.
  lua_rawgetp(L, metatable, &kStaticMembersField);
  lua_insert(L, -2);
  lua_pushcclosure(L, indexStatic, 2);
  lua_setfield(L, metatable, "__index");
  lua_settop(L, metatable - 1);
}

void ClassBuilder::closePlainly() {
  close();
}

void ClassBuilder::endClass() {
  lua_State* L = m_L;
  close();
  FYRNE_ASSERT(makeRoom(L, 12));
  const int top = lua_gettop(L);

  // The method table: one forwarding function per method, the later of equal names winning.
  lua_newtable(L);
  const int methods = lua_gettop(L);
  for (const auto& [name, flag] : m_methods) {
    lua_pushlightuserdata(L, const_cast<void*>(m_key));
    pushText(L, name);
    lua_pushboolean(L, flag ? 1 : 0);
    lua_pushcclosure(L, forwardMethod, 3);
    lua_setfield(L, methods, name.c_str());
  }
  makeReadOnly(L, methods);

  lua_newtable(L);
  const int metatable = lua_gettop(L);
  lua_pushlightuserdata(L, const_cast<void*>(m_key));
  lua_pushvalue(L, methods);
  lua_pushcclosure(L, indexWrapper, 2);
  lua_setfield(L, metatable, "__index");

  bool ownText = false;
  for (const std::string& name : m_metamethods) {
    if (name == "__tostring") {
      ownText = true;
    } else if (name == "__pairs" || name == "__len") {
      lua_pushlightuserdata(L, const_cast<void*>(m_key));
      pushText(L, name);
      lua_pushcclosure(L, forwardMetamethod, 2);
      lua_setfield(L, metatable, name.c_str());
    } else {
      FYRNE_ASSERT(false);
    }
  }
  lua_pushlightuserdata(L, const_cast<void*>(m_key));
  if (ownText) {
    lua_pushcclosure(L, forwardText, 1);
  } else {
    pushText(L, m_scriptName);
    lua_pushcclosure(L, defaultWrapperText, 2);
  }
  lua_setfield(L, metatable, "__tostring");
  makeReadOnly(L, metatable, ReadOnlyForm::kHiddenMetatable);

  lua_pushlightuserdata(L, const_cast<void*>(m_key));
  pushText(L, m_scriptName);
  pushText(L, m_implName);
  lua_pushvalue(L, metatable);
  lua_pushvalue(L, methods);
  lua_pushcclosure(L, constructWrapper, 5);
  setRawGlobal(L, m_scriptName);
  lua_settop(L, top);
}

}  // namespace detail

std::vector<RegisteredClass> registeredClasses(lua_State* L) {
  std::vector<RegisteredClass> classes;
  FYRNE_ASSERT(makeRoom(L, 3));
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegisteredClasses) == LUA_TTABLE) {
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, -1, i);
      RegisteredClass& entry = classes.emplace_back();
      lua_pushliteral(L, "__name");
      lua_rawget(L, -2);
      entry.name = lua_tostring(L, -1);
      lua_pushliteral(L, "_ti");
      lua_rawget(L, -3);
      entry.typeId = TypeId{static_cast<std::uint32_t>(lua_tointeger(L, -1))};
      lua_pop(L, 3);
    }
  }
  lua_pop(L, 1);
  return classes;
}

void sealClasses(lua_State* L) {
  FYRNE_ASSERT(makeRoom(L, 6));
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegisteredClasses) == LUA_TTABLE) {
    const auto count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, -1, i);
      sealMetatable(L, -1);
      lua_rawgetp(L, -1, &kConstTableField);
      sealMetatable(L, -1);
      lua_pop(L, 1);
      lua_rawgetp(L, -1, &kStaticField);
      lua_getmetatable(L, -1);
      sealMetatable(L, -1);
      lua_pop(L, 3);
    }
  }
  lua_pop(L, 1);
}

}  // namespace fyrne::script
