/*
 * Connects C++ value types to Lua by storing conversion functions in their type records. Each type
 * has a reader, which returns a value or an error code, and a `pushValue` overload for the other
 * direction. The templates `toScript`, `fromScript` and `tryFromScript` wrap these in the uniform
 * signatures that work on Any, and `install` registers them. Generic code can then convert an Any
 * through its type record without knowing the C++ type.
 */
#include "fyrne/script/LuaTypedValues.h"

#include <cmath>
#include <string>
#include <string_view>

#include "fyrne/Assert.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

namespace {

// ---- per-type reads and pushes ------------------------------------------------------------------

LuaResult<bool> readBoolValue(lua_State* L, int index) {
  return readBool(L, index);
}

// Serves the classes that scripts hold as objects. The result is a copy, so it does not depend on
// the Lua object staying alive.
template <typename T>
LuaResult<T> readObjectValue(lua_State* L, int index) {
  const T* object = toConstObject<T>(L, index);
  if (object == nullptr) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  return *object;
}

// Whole milliseconds in both directions, truncated toward zero.
LuaResult<TimePoint> readTimePoint(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  // Lua holds seconds as a floating number: 2.0007 becomes 2000.7, is cut to 2000 ms and is stored
  // as 2000000000 ns; -0.0015 becomes -1 ms.
  const double milliseconds = std::trunc(static_cast<double>(lua_tonumber(L, index)) * 1000.0);
  // Beyond the nanosecond range of TimePoint the product would not fit.
  constexpr double kLimit = 9.2e15;
  if (!std::isfinite(milliseconds) || milliseconds > kLimit || milliseconds < -kLimit) {
    return LuaErrorCode::kIntegerOverflow;
  }
  return TimePoint(std::chrono::nanoseconds(static_cast<long long>(milliseconds) * 1000000LL));
}

// The TypeInfo object at `index` when it names a type; the invalid record names none.
const TypeInfo* readTypeInfo(lua_State* L, int index) {
  const TypeInfo* type = toConstObject<TypeInfo>(L, index);
  return type != nullptr && type->isValid() ? type : nullptr;
}

// nil: the empty set; a TypeInfo object or a table of them: their ids.
LuaResult<TypeSet> readTypeSet(lua_State* L, int index) {
  TypeSet set;
  if (lua_isnil(L, index)) {
    return set;
  }
  if (const TypeInfo* type = readTypeInfo(L, index)) {
    set.add(type->id);
    return set;
  }
  if (lua_type(L, index) != LUA_TTABLE || !makeRoom(L, 3)) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  // The loop pushes keys and values, which would shift what a negative index refers to, so it is
  // made absolute first.
  index = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    const TypeInfo* type = readTypeInfo(L, -1);
    // The value is popped before it is judged, which leaves the key on top as lua_next needs it.
    // The pointer stays usable because the table still holds the object. On failure the key is
    // popped too, so the stack ends as it began.
    lua_pop(L, 1);
    if (type == nullptr) {
      lua_pop(L, 1);
      return LuaErrorCode::kInvalidTypeCast;
    }
    set.add(type->id);
  }
  return set;
}

// `toScript` picks among these overloads by the held C++ type. A new type needs an exact overload
// here, or an implicit conversion may silently choose another one.
LuaErrorCode pushValue(lua_State* L, int value) {
  pushInteger(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, unsigned int value) {
  pushInteger(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, long long value) {
  pushInteger(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, unsigned long long value) {
  // Values above 2^63 - 1 do not fit a signed lua_Integer, so this type has a push function of its
  // own.
  pushUnsigned(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, float value) {
  // Widening is exact but shows the float's rounding: 0.1f reaches the script as about
  // 0.100000001.
  lua_pushnumber(L, static_cast<lua_Number>(value));
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, const std::string& value) {
  pushText(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, std::string_view value) {
  pushText(L, value);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, const TimePoint& value) {
  // The integer division drops everything below a millisecond, toward zero: 1234567890 ns becomes
  // 1234 ms and is pushed as 1.234 seconds.
  const long long milliseconds = value.time_since_epoch().count() / 1000000LL;
  lua_pushnumber(L, static_cast<lua_Number>(milliseconds) * 0.001);
  return LuaErrorCode::kOk;
}
LuaErrorCode pushValue(lua_State* L, const ResourceHandle& value) {
  return pushObject(L, value);
}
LuaErrorCode pushValue(lua_State* L, const Path& value) {
  return pushObject(L, value);
}
LuaErrorCode pushValue(lua_State* L, const ByteSize& value) {
  return pushObject(L, value);
}
// A table of the types' meta-type objects; other categories than model, action and event
// cannot be pushed, and the meta-type classes are not bound in this state yet.
LuaErrorCode pushValue(lua_State* L, const TypeSet& value) {
  for (TypeId id : value.types) {
    const TypeCategory::Value category = TypeDb::instance().getType(id).category;
    if (category != TypeCategory::kModel && category != TypeCategory::kAction && category != TypeCategory::kEvent) {
      return LuaErrorCode::kInvalidTypeCast;
    }
  }
  if (!value.types.empty()) {
    return LuaErrorCode::kClassNotRegistered;
  }
  lua_newtable(L);
  return LuaErrorCode::kOk;
}

// ---- the three hooks of a type -----------------------------------------------------------------

template <typename T>
int toScript(const Any& value, lua_State* L) {
  FYRNE_ASSERT(value.is<T>(), "src.is<T>()");
  // Room is reserved for the one result slot only; a push that needs more working space has to
  // reserve it itself.
  if (!makeRoom(L, 1)) {
    return static_cast<int>(LuaErrorCode::kStackOverflow);
  }
  const T* held = value.tryGet<T>();
  if (held == nullptr) {
    lua_pushnil(L);
    return 0;
  }
  return static_cast<int>(pushValue(L, *held));
}

// For callers that already know the value fits: a failed read is treated as a programming error
// and asserted, not reported. Unchecked script input belongs in `tryFromScript`.
template <typename T, LuaResult<T> (*Read)(lua_State*, int)>
Any fromScript(lua_State* L, int index) {
  LuaResult<T> value = Read(L, index);
  FYRNE_ASSERT(static_cast<bool>(value), "false");
  return Any(std::move(*value));
}

template <typename T, LuaResult<T> (*Read)(lua_State*, int)>
Result<Any> tryFromScript(lua_State* L, int index) {
  // Only an index with no value at all is refused here. An explicit nil goes on to the reader,
  // because some types accept it: `readTypeSet` turns it into the empty set.
  if (lua_isnone(L, index)) {
    return Error("Invalid ref");
  }
  LuaResult<T> value = Read(L, index);
  if (!value) {
    // The message is copied into a string of its own, so the error does not depend on the lifetime
    // of `value`.
    return Error(std::string(value.message()));
  }
  return Any(std::move(*value));
}

template <typename T, LuaResult<T> (*Read)(lua_State*, int)>
void install(TypeDb& db, bool withTry) {
  const TypeInfo& type = typeInfo<T>();
  // The stored `toScript` pointer doubles as the mark that this type is done, so a repeated call
  // changes nothing. Any other hook found there is replaced.
  if (type.functions != nullptr && type.functions->toScript == &toScript<T>) {
    return;
  }
  db.setFunction(type, &TypeFunctions::toScript, &toScript<T>);
  db.setFunction(type, &TypeFunctions::fromScript, &fromScript<T, Read>);
  // Without this flag the type's `tryFromScript` entry is left as it was, so code that uses the
  // entry must not assume that this function filled it.
  if (withTry) {
    db.setFunction(type, &TypeFunctions::tryFromScript, &tryFromScript<T, Read>);
  }
}

}  // namespace

void installValueHooks(TypeDb& db) {
  install<int, &readInt>(db, true);
  install<unsigned int, &readUnsigned>(db, true);
  install<long long, &readInt64>(db, true);
  install<unsigned long long, &readUnsigned64>(db, true);
  install<bool, &readBoolValue>(db, true);
  install<float, &readFloat>(db, true);
  install<double, &readDouble>(db, true);
  install<std::string, &readString>(db, true);
  // A std::string_view owns no characters, so an Any made by this hook is valid only while the
  // text it views stays alive.
  install<std::string_view, &readStringView>(db, true);
  install<ResourceHandle, &readObjectValue<ResourceHandle>>(db, false);
  install<Path, &readObjectValue<Path>>(db, false);
  install<TypeSet, &readTypeSet>(db, true);
  install<ByteSize, &readObjectValue<ByteSize>>(db, false);
  install<TimePoint, &readTimePoint>(db, true);
}

}  // namespace fyrne::script
