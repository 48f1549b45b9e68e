/*
 * Lets scripts inspect type records, their fields and the attribute groups attached to both. A
 * script enters through the global `typeInfo`, which finds the record for an id or a meta type, or
 * through `dataTypeInfo`, which picks the record that fits a Lua value. From a record, properties
 * lead on to field objects and to LuaMetaData wrappers, which only borrow a group pointer that may
 * be null. A missing group, attribute or enum hook gives an empty result, while a metadata key of
 * the wrong type raises a ScriptError.
 */
#include "fyrne/script/LuaTypeInfo.h"

#include <cstdint>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Attributes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaDataType.h"
#include "fyrne/script/LuaMetaType.h"

namespace fyrne::script {

namespace {

// Attribute keys are the name hashes of their words; a word with a blank names nothing.
std::uint32_t attributeKey(std::string_view word) {
  return fyrne::detail::fnv1a32Signed(word, fyrne::detail::kFnv32OffsetBasis);
}

// Callers report one pushed value right after this, so a failed conversion has to leave as an
// exception and not as a return code.
void pushConverted(lua_State* L, const Any& value) {
  detail::throwOnPushError(anyToRef(L, value));
}

// `meta.key`: the attribute converted, nil when absent.
Pushed metaDataIndex(const LuaMetaData& self, lua_State* L) {
  // The type is tested before lua_tolstring, which would otherwise accept a number and turn the
  // stack slot into a string.
  if (lua_type(L, 2) != LUA_TSTRING) {
    throw ScriptError("Invalid argument, expected string for key");
  }
  std::size_t length = 0;
  const char* key = lua_tolstring(L, 2, &length);
  std::optional<Any> value;
  // A wrapper without a group behaves like a group without the attribute: both leave `value` empty
  // and end in nil.
  if (self.group != nullptr) {
    value = self.group->get(attributeKey(std::string_view(key, length)));
  }
  if (!value.has_value()) {
    lua_pushnil(L);
    return Pushed{1};
  }
  pushConverted(L, *value);
  return Pushed{1};
}

// `meta:atValue(key)`: the child group under a whole number in [0, 2^32 - 1] or a word.
LuaMetaData metaDataAtValue(const LuaMetaData& self, lua_State* L) {
  std::uint32_t key = 0;
  // A number is used as the key unchanged, while a word is hashed first, so `atValue(5)` looks up
  // 5 and `atValue("5x")` looks up the hash of "5x".
  if (readsAsIntegral(L, 2, 0.0, 4294967295.0)) {
    key = *readUnsigned(L, 2);
  } else if (lua_type(L, 2) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* word = lua_tolstring(L, 2, &length);
    key = attributeKey(std::string_view(word, length));
  } else {
    throw ScriptError("Invalid argument, expected number or string for key");
  }
  // The key has been checked by now, so a bad one raises even without a group. Returning an empty
  // wrapper instead of nil lets a script chain `atValue` calls and index the result without
  // testing each step.
  if (self.group == nullptr) {
    return LuaMetaData{};
  }
  return LuaMetaData{&self.group->findChild(key)};
}

// The table is pushed before the usability test, so scripts can loop over the result for an
// unusable type as well.
Pushed typeFields(const TypeInfo& type, lua_State* L) {
  lua_newtable(L);
  if (!type.isUsable()) {
    return Pushed{1};
  }
  lua_Integer index = 0;
  for (const FieldInfo* field : type.fields) {
    // Transient fields and fields whose type is unusable stay hidden from scripts. The null test
    // on `field->type` must come before the call on it.
    if (field == nullptr || !field->isValid() || field->isTransient || field->type == nullptr ||
        !field->type->isUsable()) {
      continue;
    }
    detail::throwOnPushError(pushPointer(L, field));
    // The index grows only for fields that are kept, so the list has no holes: of three fields
    // with a transient second one, the first and third land at 1 and 2.
    lua_rawseti(L, -2, ++index);
  }
  return Pushed{1};
}

// Types without the enum hook give an empty table, not nil; the values are numbered from 1 in the
// order in which the hook returns them.
Pushed typeEnumValues(const TypeInfo& type, lua_State* L) {
  lua_newtable(L);
  if (!type.isUsable() || type.functions == nullptr || type.functions->getEnumValues == nullptr) {
    return Pushed{1};
  }
  lua_Integer index = 0;
  for (std::uint32_t value : type.functions->getEnumValues()) {
    pushInteger(L, value);
    lua_rawseti(L, -2, ++index);
  }
  return Pushed{1};
}

std::string typeEnumName(const TypeInfo& type, double value) {
  if (!type.isUsable() || type.functions == nullptr || type.functions->getEnumName == nullptr) {
    return {};
  }
  // Going through long long drops the fraction and lets negative numbers wrap as 32-bit values:
  // 2.7 asks for 2 and -1 asks for 4294967295. A direct cast of a negative double to an unsigned
  // type would be undefined.
  return std::string(type.functions->getEnumName(static_cast<std::uint32_t>(static_cast<long long>(value))));
}

Pushed typeFactory(const TypeInfo& type, lua_State* L) {
  // Without a factory the Any stays empty and still goes through the normal conversion, so both
  // cases share one path to the script.
  Any value;
  if (type.isUsable() && type.functions != nullptr && type.functions->factory != nullptr) {
    value = type.functions->factory();
  }
  pushConverted(L, value);
  return Pushed{1};
}

// ---- globals ------------------------------------------------------------------------------------

const TypeInfo* typeInfoOf(lua_State* L) {
  if (readsAsIntegral(L, 1, 0.0, 4294967295.0)) {
    return &TypeDb::instance().getType(TypeId{*readUnsigned(L, 1)});
  }
  if (const LuaMetaType* meta = toConstObject<LuaMetaType>(L, 1)) {
    return meta->type;
  }
  // Arguments that are neither a suitable number nor a meta type get the invalid record, whose
  // `valid` property a script can test.
  return &TypeInfo::invalid();
}

const TypeInfo* dataTypeInfoOf(lua_State* L) {
  switch (lua_type(L, 1)) {
    case LUA_TBOOLEAN: return &typeInfo<bool>();
    case LUA_TNUMBER:
      // The narrowest fit wins, so the order of the tests matters: 7 is an int, 3000000000 exceeds
      // int and becomes unsigned int, and -3000000000 or 1.5 falls through to double.
      if (readsAsIntegral(L, 1, -2147483648.0, 2147483647.0)) {
        return &typeInfo<int>();
      }
      if (readsAsIntegral(L, 1, 0.0, 4294967295.0)) {
        return &typeInfo<unsigned int>();
      }
      return &typeInfo<double>();
    case LUA_TSTRING: return &typeInfo<std::string>();
    case LUA_TTABLE: {
      lua_pushnil(L);
      // On a non-empty table lua_next leaves a key and a value behind, and on an empty one it
      // leaves nothing; resetting the top to 1 covers both cases.
      const bool empty = lua_next(L, 1) == 0;
      lua_settop(L, 1);
      // An empty table counts as an array, and so does one with a sequence part: `{}` and `{1, a =
      // 2}` are arrays, `{a = 1}` is a dictionary.
      return empty || lua_rawlen(L, 1) > 0 ? &typeInfo<Array<Any>>() : &typeInfo<Dictionary<Any>>();
    }
    case LUA_TUSERDATA: {
      // Data instances know their own type, so they are asked before the metatable of the userdata
      // is searched.
      if (const LuaTypeDataBase* data = toDataInstance(L, 1)) {
        return &data->type();
      }
      if (lua_getmetatable(L, 1) == 0) {
        return &TypeInfo::invalid();
      }
      lua_pushliteral(L, "_ti");
      // The raw read looks only at the metatable's own `_ti` entry and runs no metamethod. An
      // entry that is not an integer leaves the invalid record in place.
      lua_rawget(L, -2);
      const TypeInfo* type = &TypeInfo::invalid();
      if (lua_isinteger(L, -1) != 0) {
        type = &TypeDb::instance().getType(TypeId{static_cast<std::uint32_t>(lua_tointeger(L, -1))});
      }
      lua_settop(L, 1);
      return type;
    }
    default: return &TypeInfo::invalid();
  }
}

}  // namespace

void bindTypeInfoClasses(lua_State* L) {
  LuaClassBinder<LuaMetaData>(L, "MetaData")
      .addIndexFallback(&metaDataIndex)
      .addFunction("atValue", &metaDataAtValue)
      .closePlainly();

  // `is` takes either a meta type or a data instance, and both overloads compare type records. The
  // getters for `fields` and `enumValues` build a new table on each read, so a script should keep
  // the result when it loops.
  LuaClassBinder<TypeInfo>(L, "TypeInfo")
      .addProperty("id", [](const TypeInfo& type) { return static_cast<std::uint32_t>(type.id); })
      .addProperty("valid", [](const TypeInfo& type) { return type.isValid(); })
      .addProperty("name", [](const TypeInfo& type) { return type.name; })
      .addProperty("fullName", [](const TypeInfo& type) { return type.fullName; })
      .addProperty("categoryName", [](const TypeInfo& type) { return TypeCategory::singularName(type.category); })
      .addProperty("fields", &typeFields)
      .addProperty("meta", [](const TypeInfo& type) { return LuaMetaData{type.meta}; })
      .addFunction(
          "is", [](const TypeInfo& type, const LuaMetaType& other) { return type == *other.type; },
          [](const TypeInfo& type, const LuaTypeDataBase& other) { return type == other.type(); })
      .addFunction("factory", &typeFactory)
      .addFunction("getEnumName", &typeEnumName)
      .addProperty("enumValues", &typeEnumValues)
      .addFunction("__eq", [](const TypeInfo& a, const TypeInfo& b) { return a == b; })
      .addFunction("__tostring", [](const TypeInfo& type) { return type.fullName; })
      .closePlainly();

  LuaClassBinder<FieldInfo>(L, "FieldInfo")
      .addFunction("__tostring", [](const FieldInfo& field) { return field.name; })
      .addProperty("id", [](const FieldInfo& field) { return static_cast<std::uint32_t>(field.id); })
      .addProperty("name", [](const FieldInfo& field) { return field.name; })
      .addProperty("fullName", [](const FieldInfo& field) { return field.fullName; })
      .addProperty("ownerType", [](const FieldInfo& field) { return field.ownerType; })
      .addProperty("type", [](const FieldInfo& field) { return field.type; })
      .addProperty("isOptional", [](const FieldInfo& field) { return field.isOptional; })
      .addProperty("isReadOnly", [](const FieldInfo& field) { return field.isReadOnly; })
      .addProperty("meta", [](const FieldInfo& field) { return LuaMetaData{field.meta}; })
      .closePlainly();
}

void bindTypeInfoFunctions(lua_State* L) {
  // Both globals read stack slot 1 themselves instead of declaring a typed parameter, which is
  // what lets them accept any kind of Lua value.
  pushFunction(L, "typeInfo", [](lua_State* S) { return typeInfoOf(S); });
  lua_setglobal(L, "typeInfo");
  pushFunction(L, "dataTypeInfo", [](lua_State* S) { return dataTypeInfoOf(S); });
  lua_setglobal(L, "dataTypeInfo");
}

}  // namespace fyrne::script
