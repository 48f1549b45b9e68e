#pragma once

#include <string>

#include "fyrne/fwd.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/fwd.h"

// The script-side views of registered types (the classes MetaType, ModelType, ActionType,
// EventType and EnumType), the module tables that hold them and the global constructors.

namespace fyrne::script {

// A registered type seen from scripts. Copied by value into script userdata; the TypeInfo it
// points to is static and outlives every state.
struct LuaMetaType {
  // Asserts that the type is registered (id not 0).
  explicit LuaMetaType(const TypeInfo& wrapped);
  LuaMetaType(const LuaMetaType&) = default;
  LuaMetaType& operator=(const LuaMetaType&) = default;
  virtual ~LuaMetaType() = default;

  // Pushes what `meta[key]` gives for a key that names no member: for records the FieldInfo of
  // a usable, visible field or nil; raises "Invalid argument, key must be string" for a key
  // that is not a string.
  virtual void index(lua_State* L, int key) const;

  const TypeInfo* type;
};

// The three kinds of record types; each makes data instances of its own class.
struct LuaModelType : LuaMetaType {
  using LuaMetaType::LuaMetaType;
};
struct LuaActionType : LuaMetaType {
  using LuaMetaType::LuaMetaType;
};
struct LuaEventType : LuaMetaType {
  using LuaMetaType::LuaMetaType;
};

// An enum type with its two read-only tables: name to value and value to name. Enumerators
// without a name are left out.
struct LuaEnumType : LuaMetaType {
  // Asserts that the type has the enum operations.
  LuaEnumType(const TypeInfo& wrapped, lua_State* L);

  // The entry of `values` under the key, nil when none.
  void index(lua_State* L, int key) const override;

  ScriptRef values;
  ScriptRef names;
};

// Registers MetaType, ModelType, EventType, ActionType, EnumType, DataType, ModelData,
// EventData, ActionData, ByteSize and Path, in this order, then the module tables and global
// constructors of every module of the type database, in the order the modules were bound. The
// database must be frozen.
void bindTypeClasses(lua_State* L);

// The module's table (its name with the first letter in upper case; an existing table of that
// name is reused) with the read-only tables "Model", "Actions" and "Events" and its enums, and
// a global constructor for each of its usable model, action, event and enum types.
void bindModuleTypes(lua_State* L, const ModuleInfo& module);

// The global name of a type: "{Module}{Name}" for records ("Name" alone when it starts with
// the module's name already), the capitalised name for primitives, "Array<{element}>" for
// containers. Asserts a registered type.
std::string scriptTypeName(const TypeInfo& type);

}  // namespace fyrne::script
