#pragma once

#include "fyrne/TypeSet.h"
#include "fyrne/script/EntityArgument.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaResult.h"

// The argument forms that the storage classes share: entity ids (EntityArgument.h), type sets
// given as nil, one type or a table of types, and script values read in place.

namespace fyrne::script {

// A type set: nil (empty), a MetaType or TypeInfo object, or a table whose values are such
// objects (keys are ignored).
struct TypesArgument {
  TypeSet types;
};

// Any script value, left on the stack where it is; `index` may name no value (none).
struct StackValue {
  lua_State* L = nullptr;
  int index = 0;
};

// kInvalidTypeCast for a value (or table value) of another kind.
LuaResult<TypeSet> readTypes(lua_State* L, int index);

namespace detail {

template <>
struct Arg<TypesArgument> {
  static constexpr int kSlots = 1;
  static bool check(lua_State*, int) { return true; }
  static TypesArgument get(lua_State* L, int index) { return TypesArgument{takeRead(readTypes(L, index), index)}; }
};

template <>
struct Arg<StackValue> {
  static constexpr int kSlots = 1;
  static bool check(lua_State*, int) { return true; }
  static StackValue get(lua_State* L, int index) { return StackValue{L, index}; }
};

}  // namespace detail

}  // namespace fyrne::script
