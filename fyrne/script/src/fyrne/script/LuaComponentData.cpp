/*
 * Serves script reads of component fields by name: the first read goes through the type's field
 * info and getter, and the result is kept as a reference, so later reads through the same object
 * repeat that value without calling the getter.
 */
#include "fyrne/script/LuaComponentData.h"

#include <string_view>

#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

Pushed LuaComponentData::field(lua_State* L, int key) {
  // Numbers are refused too; lua_tolstring would accept one and convert it in place.
  if (lua_type(L, key) != LUA_TSTRING) {
    throw ScriptError("Invalid argument fieldName, expected string");
  }
  std::size_t length = 0;
  const char* text = lua_tolstring(L, key, &length);
  const std::string_view name(text, length);
  if (auto cached = m_fields.find(name); cached != m_fields.end()) {
    cached->second.push(L);
    return Pushed{1};
  }
  const FieldInfo& info = m_type.type->getField(name);
  // A transient field gives the same error as an unknown name, and neither is cached.
  if (!info.isValid() || info.isTransient) {
    throw ScriptError("Field not found");
  }
  Any value;
  if (info.functions != nullptr && info.functions->getter != nullptr) {
    value = info.functions->getter(*m_data.data());
  }
  // A value that does not convert reads as nil, and stays nil for this object.
  if (anyToRef(L, value) != LuaErrorCode::kOk) {
    if (!makeRoom(L, 1)) {
      detail::throwOnPushError(LuaErrorCode::kStackOverflow);
    }
    lua_pushnil(L);
  }
  m_fields.emplace(std::string(name), ScriptRef(L, -1));
  return Pushed{1};
}

void bindComponentDataClass(lua_State* L) {
  // The fallback runs only after member lookup fails, so `type` yields the property even if the
  // component has a field of that name.
  LuaClassBinder<LuaComponentData>(L, "ComponentData")
      .addProperty("type", [](const LuaComponentData& self) { return self.type(); })
      .addIndexFallback([](LuaComponentData& self, lua_State* S) { return self.field(S, 2); })
      .closePlainly();
}

}  // namespace fyrne::script
