/*
 * Shows the registered native types to scripts as type objects, enum tables and global
 * constructors. bindTypeClasses first registers the wrapper classes and then runs bindModuleTypes
 * for each known module, which fills a global table named after the module and adds one
 * constructor per usable type. Record constructors and `new` both end in newInstance, which pushes
 * a data instance, while enum constructors return plain numbers. The wrappers and closures hold
 * bare TypeInfo pointers, so the types must outlive the Lua state.
 */
#include "fyrne/script/LuaMetaType.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/Unicode.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaDataType.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/LuaValueClasses.h"
#include "fyrne/script/ReadOnly.h"

namespace fyrne::script {

namespace {

// One step of an enum's iteration. Upvalues: the enum's static value list and the position.
int enumStep(lua_State* L) {
  const auto* values = static_cast<const std::vector<std::uint32_t>*>(lua_touserdata(L, lua_upvalueindex(1)));
  const lua_Integer position = lua_tointeger(L, lua_upvalueindex(2));
  // Values without a name are given here too, although the `names` and `values` tables leave them
  // out.
  if (values == nullptr || position >= static_cast<lua_Integer>(values->size())) {
    return 0;
  }
  lua_pushinteger(L, position + 1);
  lua_replace(L, lua_upvalueindex(2));
  pushUnsigned(L, (*values)[static_cast<std::size_t>(position)]);
  return 1;
}

Pushed enumPairs(const LuaEnumType& self, lua_State* L) {
  // The closure keeps only the list's address, so getEnumValues must return a reference to a list
  // that lasts. The const_cast is there because Lua takes a void*; enumStep reads the list as
  // const.
  lua_pushlightuserdata(L, const_cast<std::vector<std::uint32_t>*>(&self.type->functions->getEnumValues()));
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &enumStep, 2);
  return Pushed{1};
}

Pushed newInstance(lua_State* L, const TypeInfo& type) {
  detail::throwOnPushError(pushDataInstance(L, type.functions->factory()));
  return Pushed{1};
}

// The enum's global constructor: argument 1 as a value of the enum, returned as a number.
unsigned int constructEnumValue(lua_State* L, const TypeInfo& type) {
  LuaResult<unsigned int> number = readUnsigned(L, 1);
  if (!number) {
    detail::throwArgumentError(1, number.code());
  }
  FYRNE_ASSERT(type.isEnum() && type.functions->factory != nullptr,
               "primitiveType->isEnum() && primitiveType->functions->factory != nullptr");
  // The factory's default only supplies an Any of the enum type; convertFrom then replaces it with
  // the number or refuses, and a refusal is reported with the type's name and that number.
  Any value = type.functions->factory();
  if (!value.convertFrom(*number, type)) {
    throw ScriptError(
        fmt::format("Tried to construct Enum of type \"{}\" with invalid value {}", type.name, *number));
  }
  return value.tryConvert<unsigned int>().value_or(0);
}

// Model, action and event types: `new`, calling the type, a loop that has no iterator and
// equality of the wrapped types.
template <typename M>
void bindRecordType(lua_State* L, std::string_view name) {
  // One function serves both `new` and the call form, so the two can't drift apart. The empty
  // __pairs result leaves the for loop with nil as its iterator, which raises an error instead of
  // listing anything.
  auto make = [](const M& self, lua_State* S) { return newInstance(S, *self.type); };
  LuaClassBinder<M>(L, name)
      .template deriveFrom<LuaMetaType>()
      .addFunction("new", make)
      .addFunction("__call", make)
      .addFunction("__pairs", [](const M&) { return Pushed{0}; })
      .addFunction("__eq", [](const M& a, const M& b) { return *a.type == *b.type; })
      .closePlainly();
}

// A read-only table of the usable types of the list under their names, left on the stack.
template <typename M>
void pushMetaTypeTable(lua_State* L, const std::vector<const TypeInfo*>& types) {
  lua_newtable(L);
  for (const TypeInfo* type : types) {
    if (!type->isUsable()) {
      continue;
    }
    pushText(L, type->name);
    detail::throwOnPushError(pushObject(L, M(*type)));
    lua_rawset(L, -3);
  }
  makeReadOnly(L, -1);
}

// Stores the value on top under `name` in the table at `table`, raw, and pops it.
void setRaw(lua_State* L, int table, std::string_view name) {
  // The stack goes from value to value, name, then name, value, and rawset pops both. `table` must
  // be an absolute index, because the pushed name would shift a relative one. Raw access bypasses
  // metamethods on the table.
  pushText(L, name);
  lua_insert(L, -2);
  lua_rawset(L, table);
}

}  // namespace

LuaMetaType::LuaMetaType(const TypeInfo& wrapped) : type(&wrapped) {
  FYRNE_ASSERT(wrapped.isValid(), "type.isValid()");
}

// Pushes exactly one value, nil or the field's description, which the MetaType index fallback
// relies on when it reports one result. A key that isn't a string raises an error instead of
// giving nil.
void LuaMetaType::index(lua_State* L, int key) const {
  if (lua_type(L, key) != LUA_TSTRING) {
    raiseScriptError(L, "Invalid argument, key must be string");
  }
  std::size_t length = 0;
  const char* name = lua_tolstring(L, key, &length);
  const FieldInfo& field = type->getField(std::string_view(name, length));
  if (!field.isValid() || field.isTransient || field.type == nullptr || !field.type->isUsable()) {
    lua_pushnil(L);
    return;
  }
  detail::throwOnPushError(pushPointer(L, &field));
}

LuaEnumType::LuaEnumType(const TypeInfo& wrapped, lua_State* L) : LuaMetaType(wrapped) {
  FYRNE_ASSERT(wrapped.functions != nullptr && wrapped.functions->getEnumValues != nullptr,
               "typeToWrap.functions != nullptr && typeToWrap.functions->getEnumValues != nullptr");
  FYRNE_ASSERT(makeRoom(L, 4));
  lua_newtable(L);  // values
  lua_newtable(L);  // names
  // For a value 2 named "Red" this stores values["Red"] = 2 and names[2] = "Red". With key and
  // value pushed, the values table is at -4 and the names table at -3. When two values share a
  // name, the later one wins in `values`. Without a getEnumName function both tables stay empty.
  for (std::uint32_t value : wrapped.functions->getEnumValues()) {
    const std::string_view name =
        wrapped.functions->getEnumName != nullptr ? wrapped.functions->getEnumName(value) : std::string_view();
    if (name.empty()) {
      continue;
    }
    pushText(L, name);
    pushUnsigned(L, value);
    lua_rawset(L, -4);
    pushUnsigned(L, value);
    pushText(L, name);
    lua_rawset(L, -3);
  }
  makeReadOnly(L, -1);
  makeReadOnly(L, -2);
  // Both references are taken while the tables are still on the stack; after the pop, the
  // references keep them alive.
  names = ScriptRef(L, -1);
  values = ScriptRef(L, -2);
  lua_pop(L, 2);
}

void LuaEnumType::index(lua_State* L, int key) const {
  // The lookup replaces the copied key with its result, and removing the table beneath leaves just
  // that result. `key` is read after a push, so it must be an absolute index.
  values.push(L);
  lua_pushvalue(L, key);
  lua_gettable(L, -2);
  lua_remove(L, -2);
}

void bindTypeClasses(lua_State* L) {
  LuaClassBinder<LuaMetaType>(L, "MetaType")
      .addIndexFallback([](const LuaMetaType& self, lua_State* S) {
        self.index(S, 2);
        return Pushed{1};
      })
      .addFunction("__tostring", [](const LuaMetaType& self) { return self.type->name; })
      .addFunction("__eq", [](const LuaMetaType& a, const LuaMetaType& b) { return *a.type == *b.type; })
      .closePlainly();
  bindRecordType<LuaModelType>(L, "ModelType");
  bindRecordType<LuaEventType>(L, "EventType");
  bindRecordType<LuaActionType>(L, "ActionType");
  LuaClassBinder<LuaEnumType>(L, "EnumType")
      .deriveFrom<LuaMetaType>()
      .addProperty("values", [](const LuaEnumType& self) { return self.values; })
      .addProperty("names", [](const LuaEnumType& self) { return self.names; })
      .addFunction("__pairs", &enumPairs)
      .addFunction("__eq", [](const LuaEnumType& a, const LuaEnumType& b) { return *a.type == *b.type; })
      .closePlainly();
  bindDataClasses(L);
  bindValueClasses(L);
  // Modules come last because their tables are filled with objects of the classes bound above.
  for (const ModuleInfo* module : TypeDb::instance().modules()) {
    bindModuleTypes(L, *module);
  }
}

void bindModuleTypes(lua_State* L, const ModuleInfo& module) {
  FYRNE_ASSERT(makeRoom(L, 8));
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const int globals = lua_gettop(L);
  const std::string name = unicode::capitalizeFirst(module.name);
  pushText(L, name);
  // A table already under this global name is extended, not replaced; anything else there is
  // overwritten by a new table.
  if (lua_rawget(L, globals) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // setRaw pops one copy into the globals, and the other stays on the stack to be filled as
    // `table`.
    lua_pushvalue(L, -1);
    setRaw(L, globals, name);
  }
  const int table = lua_gettop(L);
  pushMetaTypeTable<LuaModelType>(L, module.models);
  setRaw(L, table, "Model");
  pushMetaTypeTable<LuaActionType>(L, module.actions);
  setRaw(L, table, "Actions");
  pushMetaTypeTable<LuaEventType>(L, module.events);
  setRaw(L, table, "Events");
  for (const TypeInfo* type : module.primitives) {
    if (type->isEnum() && type->isUsable()) {
      detail::throwOnPushError(pushObject(L, LuaEnumType(*type, L)));
      setRaw(L, table, type->name);
    }
  }

  // Module tables use the plain type name, globals the name from scriptTypeName. For a model
  // "position" in module "core", Core.Model.position is the type object and CorePosition() makes
  // an instance.
  for (const auto* list : {&module.models, &module.actions, &module.events}) {
    for (const TypeInfo* type : *list) {
      if (type->isUsable()) {
        const std::string global = scriptTypeName(*type);
        // The type pointer is captured by value, since the loop variable changes with each step.
        pushFunction(L, global, [type](lua_State* S) { return newInstance(S, *type); });
        setRaw(L, globals, global);
      }
    }
  }
  for (const TypeInfo* type : module.primitives) {
    if (type->isEnum() && type->isUsable()) {
      const std::string global = scriptTypeName(*type);
      pushFunction(L, global, [type](lua_State* S) { return constructEnumValue(S, *type); });
      setRaw(L, globals, global);
    }
  }
  lua_settop(L, top);
}

// Container names are built by recursion: a container type "vector" of "vector" of a primitive
// "int" gives "Vector<Vector<Int>>". Primitives and types without a module get no module prefix.
std::string scriptTypeName(const TypeInfo& type) {
  FYRNE_ASSERT(type.isValid(), "type.isValid()");
  if (type.isContainer()) {
    FYRNE_ASSERT(type.containerType != nullptr && type.containedType != nullptr,
                 "containerType != nullptr && containedType != nullptr");
    return fmt::format("{}<{}>", unicode::capitalizeFirst(type.containerType->name),
                       scriptTypeName(*type.containedType));
  }
  std::string name = unicode::capitalizeFirst(type.name);
  if (type.isPrimitive() || type.module == nullptr) {
    return name;
  }
  std::string module = unicode::capitalizeFirst(type.module->name);
  // The prefix is not doubled: in module "core", "position" becomes "CorePosition", while
  // "coreState" becomes "CoreState" and not "CoreCoreState".
  return name.starts_with(module) ? name : module + name;
}

}  // namespace fyrne::script
