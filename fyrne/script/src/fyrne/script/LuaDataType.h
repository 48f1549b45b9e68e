#pragma once

#include <utility>

#include "fyrne/Any.h"
#include "fyrne/DenseMap.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaEventValue.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaResult.h"
#include "fyrne/script/Script.h"

// Data instances: a record value of a model, action or event type held by a script (the
// classes DataType, ModelData, ActionData and EventData). The instance owns its value; nothing
// a script does to it reaches another copy until native code takes the value.

namespace fyrne::script {

class LuaTypeDataBase {
public:
  explicit LuaTypeDataBase(Any value) : m_value(std::move(value)) {}

  const TypeInfo& type() const noexcept { return m_value.type(); }
  // The stored value, without the changes held in field views.
  const Any& storedValue() const noexcept { return m_value; }

  // Writes every field view back into the value, in the order the views were made. Stops at the
  // first view that does not convert to its field's type (its conversion's message) or that the
  // field refuses ("Field type mismatch"); the views stay.
  Result<Nothing> commitFieldViews(lua_State* L);
  // The value with the field views written back.
  Result<Any> committedValue(lua_State* L);

  // `instance[key]`, key at 2: the field's value; a record or container field gives the same
  // script object (its view) on every read.
  Pushed index(lua_State* L);
  // `instance[key] = value`, key at 2 and value at 3.
  void newIndex(lua_State* L);
  // The iteration function of `pairs(instance)`, instance at 1: each call gives the next
  // visible field's name and stored value. It keeps the instance alive.
  Pushed iterate(lua_State* L);

private:
  Any m_value;
  // The script objects handed out for record and container fields, by field id; references
  // of the main thread.
  DenseMap<FieldId, ScriptRef> m_views;
};

// A data instance of the kind of M (LuaModelType, LuaActionType or LuaEventType).
template <typename M>
class LuaDataType : public LuaTypeDataBase {
public:
  using LuaTypeDataBase::LuaTypeDataBase;
};

using LuaModelData = LuaDataType<LuaModelType>;
using LuaActionData = LuaDataType<LuaActionType>;
using LuaEventData = LuaDataType<LuaEventType>;

// Registers DataType, ModelData, EventData and ActionData, in this order.
void bindDataClasses(lua_State* L);

// Pushes a new data instance of the class that matches the record's category, holding the
// value. kClassNotRegistered for a value that is no model, action or event.
LuaErrorCode pushDataInstance(lua_State* L, Any value);

// The data instance at `index`, of any of the three classes; null for other values.
LuaTypeDataBase* toDataInstance(lua_State* L, int index);

// The value an action argument stands for: an ActionData instance gives a copy of its committed
// value, or the error of its write-back; an ActionType object the default value of its type;
// anything else an empty Any. The event form is in LuaEventValue.h.
Result<Any> actionValueFromRef(const ScriptRef& value);

}  // namespace fyrne::script
