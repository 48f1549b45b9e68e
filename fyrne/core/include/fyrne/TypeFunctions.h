#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne {

// The operation table of a registered type: one static instance per type, filled while the
// type is registered and read without locks afterwards. Every entry may be empty; callers
// test an entry before calling it. Copying, moving and destroying values are not here: the
// holder inside fyrne::Any carries them with the value.
struct TypeFunctions {
  // A default value of the type. Every registered type has one.
  Any (*factory)() = nullptr;
  // Runs an action value with its context; action types only.
  Result<Any> (*callAsAction)(const Any& action, ActionContext& context) = nullptr;
  // True only when both hold present values that are equal.
  bool (*equals)(const Any& a, const Any& b) = nullptr;
  // Strict order of present values; an absent value orders before a present one.
  bool (*less)(const Any& a, const Any& b) = nullptr;
  // 64-bit FNV-1a of a present value; an absent value is an assertion.
  std::uint64_t (*hash)(const Any& value) = nullptr;
  // Whether the Any holds a T or an engaged optional T.
  bool (*hasValue)(const Any& value) = nullptr;
  // The name of an enum value ("kWarning"); empty when it has none.
  std::string_view (*getEnumName)(std::uint32_t value) = nullptr;
  // The enum's values in declaration order.
  const std::vector<std::uint32_t>& (*getEnumValues)() = nullptr;
  // The value converted into this type, or an empty Any when no conversion applies.
  Any (*convertFrom)(const Any& source) = nullptr;
  // Whether a conversion from the type with that id into this type is registered.
  bool (*canConvertFrom)(TypeId source) = nullptr;
  // Pushes the value onto the script state's stack; returns 0 when one value was pushed, else
  // the error code of the script layer (nothing pushed then).
  int (*toScript)(const Any& value, lua_State* state) = nullptr;
  // Reads the script value at a stack index.
  Any (*fromScript)(lua_State* state, int index) = nullptr;
  // Reads the script value at a stack index, or an error when it is not of this type.
  Result<Any> (*tryFromScript)(lua_State* state, int index) = nullptr;
  // Writes the value into a JSON value.
  void (*toJson)(const Any& value, nlohmann::json& json) = nullptr;
  // Fills a value made by `factory` from a JSON value.
  void (*fromJson)(const nlohmann::json& json, Any& value) = nullptr;
};

}  // namespace fyrne
