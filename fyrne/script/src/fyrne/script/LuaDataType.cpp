/*
 * Lets scripts read, change, loop over and hand back native record values, each held in an Any.
 * Reading a record or container field makes a view, kept in m_views; the script changes that view
 * while m_value stays as it was, until commitFieldViews converts each view and writes it through
 * the field's setter. Assignments go straight into m_value through newIndex, which also drops the
 * field's view. Code that takes a value has to go through committedValue, as valueFromRef does,
 * because storedValue lacks changes still held in views.
 */
#include "fyrne/script/LuaDataType.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>

#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

namespace {

bool isRecord(const TypeInfo& type) {
  return type.category == TypeCategory::kModel || type.category == TypeCategory::kAction ||
         type.category == TypeCategory::kEvent;
}

// Record and container fields hand out one script object that keeps the script's changes until
// the instance's value is taken; other fields give a fresh value on every read.
bool isViewField(const FieldInfo& field) {
  // An Any field is left out even while it holds a record: no view is stored for it, so a script
  // that changes the object it read must assign it back to the field for the change to count.
  return field.type != nullptr && !field.type->isAny() && (isRecord(*field.type) || field.type->isContainer());
}

// Whether an optional or Any field holds nothing.
bool isUnset(const FieldInfo& field, const Any& owner) {
  // A field without a hasValue function counts as set, so callers go on to its getter.
  const bool canBeEmpty = field.isOptional || (field.type != nullptr && field.type->isAny());
  return canBeEmpty && field.functions->hasValue != nullptr && !field.functions->hasValue(owner);
}

// Guarantees its callers a valid field with non-null functions and type, but not a getter or
// setter, which they test themselves. The exact type test refuses number keys, which lua_tolstring
// would otherwise turn into strings in place on the stack. Transient fields are found here by
// name, although iteration hides them.
const FieldInfo& fieldAt(const TypeInfo& type, lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING) {
    raiseScriptError(L, "Invalid argument fieldName, expected string");
  }
  std::size_t length = 0;
  const char* name = lua_tolstring(L, key, &length);
  const FieldInfo& field = type.getField(std::string_view(name, length));
  if (!field.isValid() || field.functions == nullptr || field.type == nullptr) {
    raiseScriptError(L, fmt::format("Field \"{}\" not found", std::string_view(name, length)));
  }
  return field;
}

// Fields that iteration shows: registered, not transient, of a type scripts may use.
bool isVisible(const FieldInfo& field) {
  return field.isValid() && !field.isTransient && field.type != nullptr && field.type->isUsable() &&
         field.functions != nullptr && field.functions->getter != nullptr;
}

// One step of the iteration function. Upvalues: the instance (kept alive by this closure) and
// the position in its field list.
int iterationStep(lua_State* L) {
  LuaTypeDataBase* self = toDataInstance(L, lua_upvalueindex(1));
  if (self == nullptr || !makeRoom(L, 3)) {
    raiseScriptError(L, "Failed to push field value");
  }
  const auto& fields = self->type().fields;
  // The stored position is the next index to try. With fields a, b (transient) and c, the first
  // call gives a and stores 1, the second skips b, gives c and stores 3, and the third finds 3 >=
  // 3 and ends the loop.
  auto position = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(2)));
  while (position < fields.size() && !isVisible(*fields[position])) {
    ++position;
  }
  if (position >= fields.size()) {
    // Storing the end position makes further calls stop at once instead of walking the hidden
    // fields again.
    lua_pushinteger(L, static_cast<lua_Integer>(position));
    lua_replace(L, lua_upvalueindex(2));
    return 0;
  }
  const FieldInfo& field = *fields[position];
  lua_pushinteger(L, static_cast<lua_Integer>(position + 1));
  lua_replace(L, lua_upvalueindex(2));
  pushText(L, field.name);
  if (isUnset(field, self->storedValue())) {
    lua_pushnil(L);
  } else if (anyToRef(L, field.functions->getter(self->storedValue())) != LuaErrorCode::kOk) {
    raiseScriptError(L, "Failed to push field value");
  }
  return 2;
}

// M is the type object's class. An instance is tried first and gives its committed value or the
// commit's error; a type object gives a new default from its factory. An invalid reference or an
// object of another kind gives an empty Any, not an error, so the caller must check the type it
// gets.
template <typename M>
Result<Any> valueFromRef(const ScriptRef& value) {
  lua_State* L = value.lua_state();
  if (L == nullptr || !value.valid() || !makeRoom(L, 1)) {
    return Any();
  }
  value.push(L);
  Result<Any> result = Any();
  if (auto* data = toObject<LuaDataType<M>>(L, -1)) {
    result = data->committedValue(L);
  } else if (const M* meta = toConstObject<M>(L, -1)) {
    result = meta->type->functions->factory();
  }
  lua_pop(L, 1);
  return result;
}

}  // namespace

// Not all or nothing: when the third view fails, the first two are already in m_value. Views stay
// after success too, so later changes to them are picked up by the next commit, which writes each
// one again. Every path pops the pushed view, leaving the stack as it was.
Result<Nothing> LuaTypeDataBase::commitFieldViews(lua_State* L) {
  if (!makeRoom(L, 1)) {
    return Error(std::string(errorText(LuaErrorCode::kStackOverflow)));
  }
  for (const auto& [id, view] : m_views) {
    const FieldInfo& field = type().getField(id);
    view.push(L);
    Result<Any> converted = refToAny(L, -1, *field.type);
    lua_pop(L, 1);
    if (!converted) {
      return converted.error();
    }
    if (!field.functions->setter(m_value, *converted)) {
      return Error("Field type mismatch");
    }
  }
  return Nothing{};
}

Result<Any> LuaTypeDataBase::committedValue(lua_State* L) {
  Result<Nothing> committed = commitFieldViews(L);
  if (!committed) {
    return committed.error();
  }
  return m_value;
}

Pushed LuaTypeDataBase::index(lua_State* L) {
  const FieldInfo& field = fieldAt(type(), L, 2);
  // A field without a getter reads as nil, while an unknown name has already raised an error in
  // fieldAt. An unset optional record gives nil as well and gets no view.
  if (isUnset(field, m_value) || field.functions->getter == nullptr) {
    lua_pushnil(L);
    return Pushed{1};
  }
  if (!isViewField(field)) {
    detail::throwOnPushError(anyToRef(L, field.functions->getter(m_value)));
    return Pushed{1};
  }
  if (auto it = m_views.find(field.id); it != m_views.end()) {
    it->second.push(L);
    return Pushed{1};
  }
  // A view that cannot be made is not stored: the read gives nil and the stored value stays.
  if (anyToRef(L, field.functions->getter(m_value)) != LuaErrorCode::kOk) {
    lua_pushnil(L);
    return Pushed{1};
  }
  // The reference is taken without popping, so the new view is still on top as the result of this
  // read.
  m_views.insert_or_assign(field.id, ScriptRef(L, -1));
  return Pushed{1};
}

// Conversion and setter come before the view is dropped, so a refused assignment leaves the old
// view in place. After a successful one, an old view that the script still holds in a variable is
// detached: changes to it are no longer written back.
void LuaTypeDataBase::newIndex(lua_State* L) {
  const FieldInfo& field = fieldAt(type(), L, 2);
  if (field.functions->setter == nullptr) {
    raiseScriptError(L, "Field type mismatch");
  }
  if (lua_isnil(L, 3) && (field.isOptional || field.type->isAny())) {
    Any empty;
    if (!field.functions->setter(m_value, empty)) {
      raiseScriptError(L, "Failed to unset Any or optional field");
    }
    m_views.erase(field.id);
    return;
  }
  Result<Any> converted = refToAny(L, 3, *field.type);
  if (!converted) {
    raiseScriptError(L, converted.error().message());
  }
  if (!field.functions->setter(m_value, *converted)) {
    raiseScriptError(L, "Field type mismatch");
  }
  // The next read makes a new view of the value just stored; the object assigned is not kept.
  m_views.erase(field.id);
}

// Each call makes a closure with its own position, so nested loops over one instance don't disturb
// each other. The step reads only its upvalues and ignores the arguments that the for loop passes.
Pushed LuaTypeDataBase::iterate(lua_State* L) {
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &nativeFunction<&iterationStep>, 2);
  return Pushed{1};
}

void bindDataClasses(lua_State* L) {
  LuaClassBinder<LuaTypeDataBase>(L, "DataType")
      .addFunction("__pairs", &LuaTypeDataBase::iterate)
      .addIndexFallback(&LuaTypeDataBase::index)
      .addNewIndexFallback(&LuaTypeDataBase::newIndex)
      .closePlainly();
  // Metamethods are read from the object's own class table, so each class repeats __pairs.
  LuaClassBinder<LuaModelData>(L, "ModelData")
      .deriveFrom<LuaTypeDataBase>()
      .addFunction("__pairs", [](LuaModelData& self, lua_State* S) { return self.iterate(S); })
      .closePlainly();
  LuaClassBinder<LuaEventData>(L, "EventData")
      .deriveFrom<LuaTypeDataBase>()
      .addFunction("__pairs", [](LuaEventData& self, lua_State* S) { return self.iterate(S); })
      .closePlainly();
  LuaClassBinder<LuaActionData>(L, "ActionData")
      .deriveFrom<LuaTypeDataBase>()
      .addFunction("__pairs", [](LuaActionData& self, lua_State* S) { return self.iterate(S); })
      .closePlainly();
}

// Held through a pointer: an Any asks for more alignment than a Lua userdata block gives.
LuaErrorCode pushDataInstance(lua_State* L, Any value) {
  // The category is read before the value is moved into the new instance. For any other category
  // nothing is pushed.
  switch (value.type().category) {
    case TypeCategory::kModel: return pushShared(L, std::make_shared<LuaModelData>(std::move(value)));
    case TypeCategory::kAction: return pushShared(L, std::make_shared<LuaActionData>(std::move(value)));
    case TypeCategory::kEvent: return pushShared(L, std::make_shared<LuaEventData>(std::move(value)));
    default: return LuaErrorCode::kClassNotRegistered;
  }
}

LuaTypeDataBase* toDataInstance(lua_State* L, int index) {
  return toObject<LuaTypeDataBase>(L, index);
}

Result<Any> actionValueFromRef(const ScriptRef& value) {
  return valueFromRef<LuaActionType>(value);
}

Result<Any> eventValueFromRef(const ScriptRef& value) {
  return valueFromRef<LuaEventType>(value);
}

}  // namespace fyrne::script
