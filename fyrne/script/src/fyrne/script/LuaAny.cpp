/*
 * Converts script values to and from Any. Untyped reads start in readAny, which tries a table as
 * an array and then as a dictionary, and both readers call it again for what the table holds;
 * pushes mirror this through anyToRef. Typed conversion runs through assignFromRef, which picks a
 * route by the target's type and falls back on the untyped readers for containers; records go
 * field by field through refToAny, which starts from a factory default and assigns into it. Two
 * thread-local lists of open tables, shared by the table readers, end cycles and bound nesting.
 * Untyped functions report a LuaErrorCode, typed ones an Error with text.
 */
#include "fyrne/script/LuaAny.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/script/LuaComponentData.h"
#include "fyrne/script/LuaDataType.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaStack.h"

namespace fyrne::script {

namespace {

// Counted in bytes of the key's text: 255 still fits, 256 makes readDictionary refuse the table.
constexpr std::size_t kMaxKeyLength = 255;
// Tables nested deeper than this are refused like a full stack: each level costs native stack.
constexpr std::size_t kMaxNesting = 200;

// The tables being read as arrays and as dictionaries on this thread. Each thread converts
// with states of its own, so the guards of two threads never meet; a table is known by its
// address, which stays valid while the reader holds it on the stack.
thread_local std::vector<const void*> tArraysBeingRead;
// Kept apart from the array list because one table can be met in both roles. For t = {a = t}, the
// inner t is first tried by readArray, which must fail on the key "a" and not take t for an open
// array; then readDictionary finds t in this list and ends the cycle.
thread_local std::vector<const void*> tDictionariesBeingRead;

// Keeps a table on one of the lists for the length of a scope. The destructor pops the last entry
// without looking at it, so guards on one list must end in the reverse order of their creation,
// which holds as long as they are plain locals.
class CycleGuard {
public:
  CycleGuard(std::vector<const void*>& stack, const void* table) : m_stack(stack) { m_stack.push_back(table); }
  CycleGuard(const CycleGuard&) = delete;
  CycleGuard& operator=(const CycleGuard&) = delete;
  ~CycleGuard() { m_stack.pop_back(); }

  static bool contains(const std::vector<const void*>& stack, const void* table) {
    return std::find(stack.begin(), stack.end(), table) != stack.end();
  }
  // Both lists count together, since array and dictionary levels alternate on the same native
  // stack. The readers ask before they add their own table, so 200 tables can be open and the next
  // one is refused.
  static bool tooDeep() { return tArraysBeingRead.size() + tDictionariesBeingRead.size() >= kMaxNesting; }

private:
  std::vector<const void*>& m_stack;
};

// Restores the stack height when it leaves its scope.
class StackRestore {
public:
  explicit StackRestore(lua_State* L) : m_L(L), m_top(lua_gettop(L)) {}
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;
  // An early return from a lua_next walk leaves the key and value on the stack; this drops them on
  // each path out.
  ~StackRestore() { lua_settop(m_L, m_top); }

private:
  lua_State* m_L;
  int m_top;
};

// The registered type of the class object at `index` (its class table's "_ti"); the invalid
// record for anything else.
const TypeInfo& objectType(lua_State* L, int index) {
  // The two slots are for the metatable and the "_ti" value. Nothing has been pushed when this
  // test fails, so the early return needs no pop.
  if (lua_type(L, index) != LUA_TUSERDATA || !makeRoom(L, 2) || lua_getmetatable(L, index) == 0) {
    return TypeInfo::invalid();
  }
  lua_pushliteral(L, "_ti");
  // A raw read, so that no metamethod of the class table runs during a type lookup.
  lua_rawget(L, -2);
  const TypeInfo* type = &TypeInfo::invalid();
  if (lua_isinteger(L, -1) != 0) {
    type = &TypeDb::instance().getType(TypeId{static_cast<std::uint32_t>(lua_tointeger(L, -1))});
  }
  lua_pop(L, 2);
  return *type;
}

// True for types that bring their own way from script to native. Callers ask this before they try
// the general wrappers, so such a type's own reader wins.
bool hasScriptReader(const TypeInfo& type) {
  return type.isValid() && type.functions != nullptr && type.functions->fromScript != nullptr;
}

// Picks the first of int, unsigned int and double that holds the number: 5 becomes an int,
// 3000000000 an unsigned int, and 2.5 or -3000000000 a double. The type of the resulting Any
// therefore depends on the value.
Any readNumber(lua_State* L, int index) {
  if (readsAsIntegral(L, index, -2147483648.0, 2147483647.0)) {
    return Any(*readInt(L, index));
  }
  if (readsAsIntegral(L, index, 0.0, 4294967295.0)) {
    return Any(*readUnsigned(L, index));
  }
  return Any(static_cast<double>(lua_tonumber(L, index)));
}

Error mismatch(const TypeInfo& target, std::string_view got) {
  return Error("Type mismatch - expected {}, got {}, conversion failed or not possible.", target.fullName, got);
}

// The number at `index` converted into the target by the first route that takes it.
bool assignNumber(Any& target, lua_State* L, int index) {
  const TypeInfo& type = target.type();
  // A route fails either because the number does not read as that type or because the target does
  // not take it; both cases move on to the next. Only the double route at the end decides the
  // result.
  if (LuaResult<int> value = readInt(L, index); value && target.convertFrom(*value, type)) {
    return true;
  }
  if (LuaResult<unsigned int> value = readUnsigned(L, index); value && target.convertFrom(*value, type)) {
    return true;
  }
  return target.convertFrom(static_cast<double>(lua_tonumber(L, index)), type);
}

// Steps of assignFromRef: true when done, with `result` set.
bool assignContainer(Any& target, lua_State* L, int index, Result<Nothing>& result) {
  // False means that the table fits the target neither as an array nor as a dictionary, and leaves
  // the error text to the caller. True can also carry an error in `result`.
  const TypeInfo& type = target.type();
  LuaResult<Array<Any>> array = readArray(L, index);
  if (array && target.convertFrom(*array, type)) {
    result = Nothing{};
    return true;
  }
  // kInvalidTypeCast only says that the table is no array, so the dictionary reading still has a
  // chance. Another code, such as kStackOverflow, would not be cured by a second reading and ends
  // the attempt.
  if (!array && array.code() != LuaErrorCode::kInvalidTypeCast) {
    result = Error(std::string(array.message()));
    return true;
  }
  LuaResult<Dictionary<Any>> dictionary = readDictionary(L, index);
  if (dictionary && target.convertFrom(*dictionary, type)) {
    result = Nothing{};
    return true;
  }
  if (!dictionary && dictionary.code() != LuaErrorCode::kInvalidTypeCast) {
    result = Error(std::string(dictionary.message()));
    return true;
  }
  return false;
}

// A type id goes back as the type object it is read from (Core.LogLevel, Core.Model.Entity), so
// a script that stores one in a value gets the same object back; an id of a type that scripts
// have no object for stays a number.
LuaErrorCode pushTypeId(lua_State* L, TypeId id) {
  const TypeInfo& type = TypeDb::instance().getType(id);
  if (!type.isValid()) {
    pushUnsigned(L, static_cast<std::uint32_t>(id));
    return LuaErrorCode::kOk;
  }
  switch (type.category) {
    case TypeCategory::kModel: return pushObject(L, LuaModelType(type));
    case TypeCategory::kAction: return pushObject(L, LuaActionType(type));
    case TypeCategory::kEvent: return pushObject(L, LuaEventType(type));
    default: break;
  }
  // Enums need getEnumValues to become an enum object; one without it goes out as a plain
  // LuaMetaType below. LuaEnumType is built with the state, hence the room made beforehand.
  if (type.isEnum() && type.functions != nullptr && type.functions->getEnumValues != nullptr) {
    if (!makeRoom(L, 4)) {
      return LuaErrorCode::kStackOverflow;
    }
    return pushObject(L, LuaEnumType(type, L));
  }
  return pushObject(L, LuaMetaType(type));
}

}  // namespace

// ---- untyped reads ------------------------------------------------------------------------------

LuaResult<Any> readAny(lua_State* L, int index) {
  // The index is made absolute because the readers below push values, after which a relative index
  // such as -1 would name another slot.
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    // Nil and a missing argument are a successful read of an empty Any, not an error.
    case LUA_TNONE: return Any();
    case LUA_TBOOLEAN: return Any(readBool(L, index));
    case LUA_TNUMBER: return readNumber(L, index);
    case LUA_TSTRING: return Any(*readString(L, index));
    case LUA_TTABLE: {
      // Array comes first, so an empty table reads as an empty array. {10, 20} gives an array,
      // while {a = 1} fails at its key and is read again as a dictionary.
      LuaResult<Array<Any>> array = readArray(L, index);
      if (array) {
        return Any(std::move(*array));
      }
      if (array.code() != LuaErrorCode::kInvalidTypeCast) {
        return array.code();
      }
      LuaResult<Dictionary<Any>> dictionary = readDictionary(L, index);
      if (dictionary) {
        return Any(std::move(*dictionary));
      }
      return dictionary.code();
    }
    case LUA_TUSERDATA: {
      const TypeInfo& type = objectType(L, index);
      // The order of these tests matters: a type's own reader goes before the wrapper classes.
      if (hasScriptReader(type)) {
        return type.functions->fromScript(L, index);
      }
      if (const LuaMetaType* meta = toConstObject<LuaMetaType>(L, index)) {
        return Any(meta->type->id);
      }
      if (const EntityHandle* handle = toConstObject<EntityHandle>(L, index)) {
        return Any(handle->entity());
      }
      if (LuaTypeDataBase* data = toDataInstance(L, index)) {
        // An instance whose field views do not convert has no value to give.
        Result<Any> value = data->committedValue(L);
        if (!value) {
          return LuaErrorCode::kInvalidTypeCast;
        }
        return std::move(*value);
      }
      if (const LuaComponentData* component = toConstObject<LuaComponentData>(L, index)) {
        return Any(*component->data().data());
      }
      return LuaErrorCode::kInvalidTypeCast;
    }
    // Functions, threads and light userdata end here; inside a table, one of them makes the whole
    // table unreadable.
    default: return LuaErrorCode::kInvalidTypeCast;
  }
}

// Accepts a table only if lua_next yields the keys 1, 2, 3 and so on in that order. A gap refuses
// it: {[1] = "a", [3] = "c"} stores "a", then meets key 3 where 2 is expected, and readAny goes on
// to the dictionary.
LuaResult<Array<Any>> readArray(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  index = lua_absindex(L, index);
  const void* table = lua_topointer(L, index);
  // The inner meeting of an open table gives an empty array and no error, so t = {t} becomes an
  // array that holds one empty array.
  if (CycleGuard::contains(tArraysBeingRead, table)) {
    return Array<Any>();
  }
  if (CycleGuard::tooDeep() || !makeRoom(L, 4)) {
    return LuaErrorCode::kStackOverflow;
  }
  // Set up only after the checks above, so a refused table never enters the list.
  CycleGuard guard(tArraysBeingRead, table);
  StackRestore restore(L);
  Array<Any> array;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The lower and upper bound are the same number, so this asks for exactly the next index.
    if (!readsAsIntegral(L, -2, static_cast<double>(array.size() + 1), static_cast<double>(array.size() + 1))) {
      return LuaErrorCode::kInvalidTypeCast;
    }
    LuaResult<Any> element = readAny(L, -1);
    if (!element) {
      return element.code();
    }
    array.push_back(std::move(*element));
    // Pops the value but leaves the key, from which lua_next continues.
    lua_pop(L, 1);
  }
  return array;
}

LuaResult<Dictionary<Any>> readDictionary(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) {
    return LuaErrorCode::kInvalidTypeCast;
  }
  index = lua_absindex(L, index);
  const void* table = lua_topointer(L, index);
  if (CycleGuard::contains(tDictionariesBeingRead, table)) {
    return Dictionary<Any>();
  }
  if (CycleGuard::tooDeep() || !makeRoom(L, 4)) {
    return LuaErrorCode::kStackOverflow;
  }
  CycleGuard guard(tDictionariesBeingRead, table);
  StackRestore restore(L);
  Dictionary<Any> dictionary;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The key slot must keep its original value for lua_next. Calling lua_tolstring on it directly
    // would turn a number key into a string in place and upset the walk.
    const std::string key = numberText(L, -2);
    // A bad key refuses the whole table instead of dropping the one entry.
    if (key.empty() || key.size() > kMaxKeyLength) {
      return LuaErrorCode::kInvalidTypeCast;
    }
    LuaResult<Any> value = readAny(L, -1);
    if (!value) {
      return value.code();
    }
    if (!value->type().isSerializable()) {
      return LuaErrorCode::kInvalidTypeCast;
    }
    // Keys that give the same text share one entry; the one the walk meets last wins, and Lua does
    // not define that order.
    dictionary[key] = std::move(*value);
    lua_pop(L, 1);
  }
  return dictionary;
}

// ---- pushes -------------------------------------------------------------------------------------

LuaErrorCode anyToRef(lua_State* L, const Any& value) {
  // One slot is enough for the nil and plain values pushed here; the functions for larger values
  // make their own room. On kOk exactly one value has been added.
  if (!makeRoom(L, 1)) {
    return LuaErrorCode::kStackOverflow;
  }
  const TypeInfo& type = value.type();
  if (!type.isValid() || type.isTransient()) {
    lua_pushnil(L);
    return LuaErrorCode::kOk;
  }
  // A type's own writer goes before the empty check, so it also decides how a value without
  // content looks to scripts.
  if (type.functions != nullptr && type.functions->toScript != nullptr) {
    return static_cast<LuaErrorCode>(type.functions->toScript(value, L));
  }
  if (value.empty() || !value.hasValue()) {
    lua_pushnil(L);
    return LuaErrorCode::kOk;
  }
  // Asked before the category branches, so that an id reaches pushTypeId whichever branch its type
  // would match.
  if (const TypeId* id = value.tryGet<TypeId>()) {
    return pushTypeId(L, *id);
  }
  if (type.isContainer()) {
    if (type.isArray()) {
      if (std::optional<Array<Any>> array = value.tryConvert<Array<Any>>(); array.has_value()) {
        return pushArray(L, *array);
      }
    } else if (type.isDictionary()) {
      if (std::optional<Dictionary<Any>> dictionary = value.tryConvert<Dictionary<Any>>(); dictionary.has_value()) {
        return pushDictionary(L, *dictionary);
      }
    }
  } else if (type.isPrimitive()) {
    // The first conversion that succeeds sets the script type, so a value that converts to int is
    // pushed as an integer even if it would also convert to bool or text.
    if (std::optional<int> number = value.tryConvert<int>(); number.has_value()) {
      pushInteger(L, *number);
      return LuaErrorCode::kOk;
    }
    if (std::optional<unsigned int> number = value.tryConvert<unsigned int>(); number.has_value()) {
      pushInteger(L, *number);
      return LuaErrorCode::kOk;
    }
    if (std::optional<double> number = value.tryConvert<double>(); number.has_value()) {
      lua_pushnumber(L, *number);
      return LuaErrorCode::kOk;
    }
    if (std::optional<bool> flag = value.tryConvert<bool>(); flag.has_value()) {
      lua_pushboolean(L, *flag ? 1 : 0);
      return LuaErrorCode::kOk;
    }
    if (std::optional<std::string> text = value.tryConvert<std::string>(); text.has_value()) {
      pushText(L, *text);
      return LuaErrorCode::kOk;
    }
  } else if (type.category == TypeCategory::kModel || type.category == TypeCategory::kAction ||
             type.category == TypeCategory::kEvent) {
    // Records reach scripts as data instances holding a copy.
    return pushDataInstance(L, value);
  }
  // Outside what converts (no route into a container or plain value): nil.
  lua_pushnil(L);
  // Still kOk: one value, nil, is on the stack, and the container pushes below rely on that to pop
  // it and leave the entry out.
  return LuaErrorCode::kOk;
}

LuaErrorCode pushArray(lua_State* L, const Array<Any>& array) {
  if (!makeRoom(L, 2)) {
    return LuaErrorCode::kStackOverflow;
  }
  // The size is only a hint to Lua. The cap of 1048576 keeps the cast to int in range and the
  // first allocation bounded; a longer array still grows as it is filled.
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(array.size(), 1 << 20)), 0);
  lua_Integer length = 0;
  for (const Any& element : array) {
    if (anyToRef(L, element) != LuaErrorCode::kOk) {
      // Continues without a pop, so a push that fails must leave the stack as it found it.
      continue;
    }
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    // The index moves only for stored elements, so later ones close up and the table has no holes:
    // if the second of three elements comes out as nil, the third is stored at 2.
    lua_rawseti(L, -2, ++length);
  }
  return LuaErrorCode::kOk;
}

LuaErrorCode pushDictionary(lua_State* L, const Dictionary<Any>& dictionary) {
  if (!makeRoom(L, 3)) {
    return LuaErrorCode::kStackOverflow;
  }
  lua_newtable(L);
  for (const auto& entry : dictionary) {
    if (anyToRef(L, entry.value) != LuaErrorCode::kOk) {
      continue;
    }
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    pushText(L, entry.key);
    // The value was pushed first so that a skipped entry costs no key. lua_rawset wants the key
    // below the value, and this swaps them.
    lua_insert(L, -2);
    lua_rawset(L, -3);
  }
  return LuaErrorCode::kOk;
}

// ---- typed conversions --------------------------------------------------------------------------

ScriptRef makeLuaRef(lua_State* L, const Any& value) {
  if (anyToRef(L, value) != LuaErrorCode::kOk) {
    return ScriptRef();
  }
  // The reference has to be taken before the pop, after which the collector may take the value.
  ScriptRef ref(L, -1);
  lua_pop(L, 1);
  return ref;
}

Result<Any> refToAny(const ScriptRef& value, const TypeInfo& type) {
  lua_State* L = value.lua_state();
  // Only a reference that was never set is refused; one to nil (LUA_REFNIL) passes this test and
  // is judged by the conversion.
  if (L == nullptr || value.registry_index() == LUA_NOREF || !makeRoom(L, 1)) {
    return Error("Invalid ref");
  }
  value.push(L);
  Result<Any> result = refToAny(L, -1, type);
  lua_pop(L, 1);
  return result;
}

Result<Any> refToAny(lua_State* L, int index, const TypeInfo& type) {
  if (type.isAny()) {
    LuaResult<Any> value = readAny(L, index);
    if (!value) {
      return Error(std::string(value.message()));
    }
    return std::move(*value);
  }
  if (!type.isSerializable() || type.functions == nullptr || type.functions->factory == nullptr) {
    return Error("Encountered non-serializable type while attempting Ref to Any conversion");
  }
  // Starting from the factory's value means that fields a script table leaves out keep their
  // defaults: {x = 1} for a record with x and y sets x and leaves y as the factory made it.
  Any value = type.functions->factory();
  Result<Nothing> assigned = assignFromRef(value, L, index);
  if (!assigned) {
    return assigned.error();
  }
  return value;
}

Result<Nothing> assignFromRef(Any& target, const ScriptRef& value) {
  lua_State* L = value.lua_state();
  if (L == nullptr || value.registry_index() == LUA_NOREF || !makeRoom(L, 1)) {
    return Error("Invalid ref");
  }
  value.push(L);
  Result<Nothing> result = assignFromRef(target, L, -1);
  lua_pop(L, 1);
  return result;
}

Result<Nothing> assignFromRef(Any& target, lua_State* L, int index) {
  // Tested before the index is made absolute. Nil is a value and goes on to the conversions,
  // unlike a missing argument.
  if (lua_isnone(L, index)) {
    return Error("Invalid ref");
  }
  index = lua_absindex(L, index);
  const TypeInfo& type = target.type();
  if (!type.isSerializable()) {
    return Error("Invalid Any");
  }
  if (type.isAny()) {
    LuaResult<Any> value = readAny(L, index);
    if (!value) {
      return Error(std::string(value.message()));
    }
    // The target takes on the type of whatever was read, so it need not hold the same type as
    // before.
    target = std::move(*value);
    return Nothing{};
  }
  const TypeInfo& source = objectType(L, index);
  // An object with its own reader is settled in this block: same type, a conversion the target
  // offers, or an error. It never reaches the routes below.
  if (hasScriptReader(source)) {
    if (source == type) {
      target = source.functions->fromScript(L, index);
      return Nothing{};
    }
    if (type.functions != nullptr && type.functions->canConvertFrom != nullptr &&
        type.functions->canConvertFrom(source.id)) {
      Any value = source.functions->fromScript(L, index);
      target = type.functions->convertFrom != nullptr ? type.functions->convertFrom(value) : Any();
      return Nothing{};
    }
    return Error("Type mismatch - expected {}, got {}, conversion not possible.", type.fullName, source.fullName);
  }
  if (type.functions != nullptr && type.functions->tryFromScript != nullptr) {
    // A failure here is not final: its error is dropped and the general routes get their turn.
    if (Result<Any> value = type.functions->tryFromScript(L, index)) {
      target = std::move(*value);
      return Nothing{};
    }
  }
  const int scriptType = lua_type(L, index);
  if (type.isPrimitive()) {
    if (scriptType == LUA_TBOOLEAN && target.convertFrom(readBool(L, index), type)) {
      return Nothing{};
    }
    if (scriptType == LUA_TNUMBER && assignNumber(target, L, index)) {
      return Nothing{};
    }
    if (scriptType == LUA_TSTRING && target.convertFrom(*readString(L, index), type)) {
      return Nothing{};
    }
    if (const LuaMetaType* meta = toConstObject<LuaMetaType>(L, index);
        meta != nullptr && target.convertFrom(meta->type->id, type)) {
      return Nothing{};
    }
    if (const EntityHandle* handle = toConstObject<EntityHandle>(L, index);
        handle != nullptr && target.convertFrom(handle->entity(), type)) {
      return Nothing{};
    }
  }
  if (type.isContainer() && scriptType == LUA_TTABLE) {
    Result<Nothing> result = Nothing{};
    // False falls through to the mismatch at the end, since the record branch excludes containers.
    if (assignContainer(target, L, index, result)) {
      return result;
    }
  }
  // A record: a struct that is not a value type (Path, TypeSet and the like are primitives).
  if (type.isStruct() && !type.isPrimitive() && !type.isContainer()) {
    if (scriptType == LUA_TTABLE) {
      return setFieldsFromTable(target, L, index);
    }
    if (LuaTypeDataBase* data = toDataInstance(L, index)) {
      // Records must match exactly; no conversion between record types is tried, even if their
      // fields agree.
      if (data->type() != type) {
        return Error("Type mismatch with TypeData. Expected {}", type.fullName);
      }
      Result<Any> value = data->committedValue(L);
      // The error is passed on with its text here, where readAny reduces it to kInvalidTypeCast.
      if (!value) {
        return value.error();
      }
      target = std::move(*value);
      return Nothing{};
    }
    if (const LuaComponentData* component = toConstObject<LuaComponentData>(L, index)) {
      if (component->data().type() != type) {
        return Error("Type mismatch with ComponentData. Expected {}", type.fullName);
      }
      target = *component->data().data();
      return Nothing{};
    }
  }
  return mismatch(type, lua_typename(L, scriptType));
}

Result<Nothing> setFieldsFromTable(Any& target, const ScriptRef& table) {
  lua_State* L = table.lua_state();
  if (L == nullptr || table.registry_index() == LUA_NOREF || !makeRoom(L, 1)) {
    return Error("Invalid ref");
  }
  table.push(L);
  Result<Nothing> result = setFieldsFromTable(target, L, -1);
  lua_pop(L, 1);
  return result;
}

// Writes into the target while it walks, so fields set before a failing one stay set. Callers that
// need all or nothing should go through refToAny, which drops its fresh value on an error.
Result<Nothing> setFieldsFromTable(Any& target, lua_State* L, int index) {
  const TypeInfo& type = target.type();
  if (type.isPrimitive()) {
    return Error("Can't set fields on primitive type");
  }
  // Comes before the table test, so a type without fields accepts any script value and its keys
  // are not looked at.
  if (type.fields.empty()) {
    return Nothing{};
  }
  if (lua_type(L, index) != LUA_TTABLE) {
    return mismatch(type, lua_typename(L, lua_type(L, index)));
  }
  if (!makeRoom(L, 3)) {
    return Error(std::string(errorText(LuaErrorCode::kStackOverflow)));
  }
  index = lua_absindex(L, index);
  StackRestore restore(L);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // Only string keys name fields; any other key names none.
    if (lua_type(L, -2) != LUA_TSTRING) {
      return Error("Unknown or internal field");
    }
    std::size_t length = 0;
    // The key is known to be a string here, so lua_tolstring converts nothing in place and
    // lua_next can go on from it.
    const char* name = lua_tolstring(L, -2, &length);
    const FieldInfo& field = type.getField(std::string_view(name, length));
    if (!field.isValid() || field.isTransient) {
      return Error("Unknown or internal field");
    }
    if (field.functions == nullptr || field.functions->setter == nullptr || field.isReadOnly) {
      return Error("Can't set read-only field");
    }
    // A nested record is built anew from its own factory and then replaces the field: {pos = {x =
    // 1}} gives pos the default for its other fields, not those the target held.
    Result<Any> value = refToAny(L, -1, field.type != nullptr ? *field.type : TypeInfo::invalid());
    if (!value) {
      return value.error();
    }
    if (!field.functions->setter(target, *value)) {
      return Error("Failed to set field");
    }
    lua_pop(L, 1);
  }
  return Nothing{};
}

}  // namespace fyrne::script
