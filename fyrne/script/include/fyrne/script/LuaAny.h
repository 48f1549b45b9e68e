#pragma once

#include <sol/sol.hpp>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/script/LuaResult.h"
#include "fyrne/script/Script.h"

// The conversions between script values and fyrne::Any, driven by the type records: no type is
// converted by code of its own beyond the script hooks of its operation table. Each operation
// leaves the stack as it found it, except that the pushes leave one value on success.

namespace fyrne::script {

// The script value as a value of `type`; for the Any type, of whatever type the value suggests.
Result<Any> refToAny(const ScriptRef& value, const TypeInfo& type);
Result<Any> refToAny(lua_State* L, int index, const TypeInfo& type);

// Pushes the value: nil for an empty, absent or not serialized value.
LuaErrorCode anyToRef(lua_State* L, const Any& value);

// The value as a reference in the state's registry (a value pushed as nil gives a reference to
// nil); an empty reference when the value cannot be pushed.
ScriptRef makeLuaRef(lua_State* L, const Any& value);

// Assigns the script value to the target, which holds a value of the type wanted.
Result<Nothing> assignFromRef(Any& target, const ScriptRef& value);
Result<Nothing> assignFromRef(Any& target, lua_State* L, int index);

// Sets the fields of the record in `target` that the table names, in the table's order; the
// first error ends the walk, fields set before it keep their new values.
Result<Nothing> setFieldsFromTable(Any& target, const ScriptRef& table);
Result<Nothing> setFieldsFromTable(Any& target, lua_State* L, int index);

// The untyped readers: a value of the type the script value suggests; a table as an array when
// its traversal yields the keys 1, 2, 3, ... in order, else as a dictionary. A table met again
// while it is being read becomes an empty container there.
LuaResult<Any> readAny(lua_State* L, int index);
LuaResult<Array<Any>> readArray(lua_State* L, int index);
LuaResult<Dictionary<Any>> readDictionary(lua_State* L, int index);

// A new table of the converted elements; elements that convert to nil or fail are left out.
LuaErrorCode pushArray(lua_State* L, const Array<Any>& array);
LuaErrorCode pushDictionary(lua_State* L, const Dictionary<Any>& dictionary);

}  // namespace fyrne::script

// sol2's customization points: the readers and writers above for sol2's typed stack.
namespace fyrne::script::detail {
template <typename T, typename Handler>
bool checkScriptValue(LuaResult<T> (*read)(lua_State*, int), lua_State* L, int index, Handler&& handler,
                      sol::stack::record& tracking) {
  tracking.use(1);
  if (read(L, index)) {
    return true;
  }
  handler(L, index, sol::type::poly, sol::type_of(L, index), "not convertible to a script value");
  return false;
}
template <typename T>
T getScriptValue(LuaResult<T> (*read)(lua_State*, int), lua_State* L, int index, sol::stack::record& tracking) {
  tracking.use(1);
  auto value = read(L, index);
  return value ? std::move(*value) : T{};
}
}  // namespace fyrne::script::detail

namespace fyrne {

template <typename Handler>
bool sol_lua_check(sol::types<Any>, lua_State* L, int index, Handler&& handler, sol::stack::record& tracking) {
  return script::detail::checkScriptValue(&script::readAny, L, index, std::forward<Handler>(handler), tracking);
}
inline Any sol_lua_get(sol::types<Any>, lua_State* L, int index, sol::stack::record& tracking) {
  return script::detail::getScriptValue(&script::readAny, L, index, tracking);
}
inline int sol_lua_push(sol::types<Any>, lua_State* L, const Any& value) {
  return script::anyToRef(L, value) == script::LuaErrorCode::kOk ? 1 : 0;
}

template <typename Handler>
bool sol_lua_check(sol::types<Array<Any>>, lua_State* L, int index, Handler&& handler, sol::stack::record& tracking) {
  return script::detail::checkScriptValue(&script::readArray, L, index, std::forward<Handler>(handler), tracking);
}
inline Array<Any> sol_lua_get(sol::types<Array<Any>>, lua_State* L, int index, sol::stack::record& tracking) {
  return script::detail::getScriptValue(&script::readArray, L, index, tracking);
}
inline int sol_lua_push(sol::types<Array<Any>>, lua_State* L, const Array<Any>& value) {
  return script::pushArray(L, value) == script::LuaErrorCode::kOk ? 1 : 0;
}

template <typename Handler>
bool sol_lua_check(sol::types<Dictionary<Any>>, lua_State* L, int index, Handler&& handler,
                   sol::stack::record& tracking) {
  return script::detail::checkScriptValue(&script::readDictionary, L, index, std::forward<Handler>(handler), tracking);
}
inline Dictionary<Any> sol_lua_get(sol::types<Dictionary<Any>>, lua_State* L, int index,
                                   sol::stack::record& tracking) {
  return script::detail::getScriptValue(&script::readDictionary, L, index, tracking);
}
inline int sol_lua_push(sol::types<Dictionary<Any>>, lua_State* L, const Dictionary<Any>& value) {
  return script::pushDictionary(L, value) == script::LuaErrorCode::kOk ? 1 : 0;
}

}  // namespace fyrne
