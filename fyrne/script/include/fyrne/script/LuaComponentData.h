#pragma once

#include <string>

#include "fyrne/ComponentData.h"
#include "fyrne/DenseMap.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/Script.h"

// A stored component seen from scripts (class "ComponentData"): it shares the stored value and
// converts a field only when a script reads it.

namespace fyrne::script {

class LuaComponentData {
public:
  // `type` names the component's type: the meta type the script asked with.
  LuaComponentData(ComponentData<> data, const LuaMetaType& type) : m_data(std::move(data)), m_type(*type.type) {}

  const ComponentData<>& data() const noexcept { return m_data; }
  // A plain MetaType, whichever kind of meta type the object was made with.
  const LuaMetaType& type() const noexcept { return m_type; }

  // `component[key]`, key at `key`: the field's value, converted on the first read of the name
  // and the same value on every later read (nil when it does not convert). "Invalid argument
  // fieldName, expected string", "Field not found" (unknown or transient).
  Pushed field(lua_State* L, int key);

private:
  ComponentData<> m_data;
  LuaMetaType m_type;
  DenseMap<std::string, ScriptRef> m_fields;
};

// Registers ComponentData.
void bindComponentDataClass(lua_State* L);

}  // namespace fyrne::script
