#include "fyrne/script/LuaResultTable.h"

#include <lua.hpp>

#include <string>

#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

namespace {

// Stores the converted value under `key` of the table below it; false when it converts to
// nothing (nothing is stored then).
bool setConverted(lua_State* L, const char* key, const Any& value) {
  if (anyToRef(L, value) != LuaErrorCode::kOk) {
    return false;
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_setfield(L, -2, key);
  return true;
}

}  // namespace

void setErrorField(lua_State* L, const Error& error) {
  if (error.kind() == 2 && setConverted(L, "error", error.payload())) {
    return;
  }
  setConverted(L, "error", Any(std::string(error.message())));
}

LuaErrorCode pushResultTable(lua_State* L, const Result<Any>& result) {
  if (!makeRoom(L, 3)) {
    return LuaErrorCode::kStackOverflow;
  }
  lua_createtable(L, 0, 1);
  if (result) {
    setConverted(L, "value", result.value());
  } else {
    setErrorField(L, result.error());
  }
  return LuaErrorCode::kOk;
}

}  // namespace fyrne::script
