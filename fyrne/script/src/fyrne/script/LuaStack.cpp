#include "fyrne/script/LuaStack.h"

#include <cmath>
#include <limits>

namespace fyrne::script {

std::string_view errorText(LuaErrorCode code) noexcept {
  switch (code) {
    case LuaErrorCode::kClassNotRegistered: return "The class is not registered in LuaBridge";
    case LuaErrorCode::kStackOverflow: return "The lua stack has overflow";
    case LuaErrorCode::kInvokeFailed: return "The lua function invocation raised an error";
    case LuaErrorCode::kIntegerOverflow: return "The native integer can't fit inside a lua integer";
    case LuaErrorCode::kFloatOverflow: return "The native floating point can't fit inside a lua number";
    case LuaErrorCode::kInvalidTypeCast: return "The lua object can't be cast to desired type";
    case LuaErrorCode::kInvalidTableSizeInCast: return "The lua table has different size than expected";
    case LuaErrorCode::kYieldOutsideCoroutine: return "Cannot yield from a non-coroutine Lua state";
    case LuaErrorCode::kCoroutineFinished: return "The Lua coroutine has already finished execution";
    default: return "";
  }
}

bool readsAsIntegral(lua_State* L, int index, double low, double high) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return false;
  }
  if (lua_isinteger(L, index) != 0) {
    const lua_Integer value = lua_tointeger(L, index);
    return static_cast<double>(value) >= low && static_cast<double>(value) <= high;
  }
  const double value = lua_tonumber(L, index);
  return std::isfinite(value) && std::trunc(value) == value && value >= low && value <= high;
}

namespace {

// An integral number within [low, high] as a long long.
LuaResult<long long> readIntegral(lua_State* L, int index, double low, double high) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  if (!readsAsIntegral(L, index, low, high)) {
    return LuaErrorCode::kIntegerOverflow;
  }
  if (lua_isinteger(L, index) != 0) {
    return static_cast<long long>(lua_tointeger(L, index));
  }
  return static_cast<long long>(lua_tonumber(L, index));
}

constexpr double kIntLow = -2147483648.0;
constexpr double kIntHigh = 2147483647.0;
constexpr double kUnsignedHigh = 4294967295.0;

}  // namespace

LuaResult<int> readInt(lua_State* L, int index) {
  LuaResult<long long> value = readIntegral(L, index, kIntLow, kIntHigh);
  return value ? LuaResult<int>(static_cast<int>(*value)) : LuaResult<int>(value.code());
}

LuaResult<unsigned int> readUnsigned(lua_State* L, int index) {
  LuaResult<long long> value = readIntegral(L, index, 0.0, kUnsignedHigh);
  return value ? LuaResult<unsigned int>(static_cast<unsigned int>(*value)) : LuaResult<unsigned int>(value.code());
}

LuaResult<long long> readInt64(lua_State* L, int index) {
  return readIntegral(L, index, kIntLow, kIntHigh);
}

LuaResult<unsigned long long> readUnsigned64(lua_State* L, int index) {
  LuaResult<long long> value = readIntegral(L, index, 0.0, kUnsignedHigh);
  return value ? LuaResult<unsigned long long>(static_cast<unsigned long long>(*value))
               : LuaResult<unsigned long long>(value.code());
}

LuaResult<float> readFloat(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  const double value = lua_tonumber(L, index);
  constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max());
  if (std::isfinite(value) && (value > kLimit || value < -kLimit)) {
    return LuaErrorCode::kFloatOverflow;
  }
  return static_cast<float>(value);
}

LuaResult<double> readDouble(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  return static_cast<double>(lua_tonumber(L, index));
}

bool readBool(lua_State* L, int index) {
  return lua_toboolean(L, index) != 0;
}

bool isCallable(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TFUNCTION) {
    return true;
  }
  if (luaL_getmetafield(L, index, "__call") == LUA_TNIL) {
    return false;
  }
  const bool callable = lua_type(L, -1) == LUA_TFUNCTION;
  lua_pop(L, 1);
  return callable;
}

std::string numberText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TNUMBER && type != LUA_TSTRING) {
    return {};
  }
  lua_pushvalue(L, index);  // lua_tolstring turns a number into a string in place
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  std::string result(text, length);
  lua_pop(L, 1);
  return result;
}

LuaResult<std::string> readString(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  return numberText(L, index);
}

LuaResult<std::string_view> readStringView(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  std::size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  return std::string_view(text, length);
}

}  // namespace fyrne::script
