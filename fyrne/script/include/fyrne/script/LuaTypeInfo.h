#pragma once

#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

namespace fyrne::script {

// An attribute group seen from scripts (class "MetaData"); null when the type or field has
// none. The group is owned by the registrations and outlives every state.
struct LuaMetaData {
  const Attributes* group = nullptr;
};

// Registers the classes MetaData, TypeInfo and FieldInfo, in this order.
void bindTypeInfoClasses(lua_State* L);

// Sets the globals `typeInfo` and `dataTypeInfo`.
void bindTypeInfoFunctions(lua_State* L);

}  // namespace fyrne::script
