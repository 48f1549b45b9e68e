/*
 * Installs the hooks through which the type database turns GUI values into Lua values and back,
 * and offers helpers that read element tags and make element references. Most types share one pair
 * of templates that copies a value into an object of its class. Integer vectors and rects borrow
 * the float classes, and style name sets travel as arrays of strings. The push hooks return an
 * error code as int, with 0 for success.
 */
#include "script/GuiScriptConversions.h"

#include <fyrne/Any.h>
#include <fyrne/Assert.h>
#include <fyrne/TypeDb.h>
#include <fyrne/TypeFunctions.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gfx/Vector3.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiValueText.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/StyleNameSet.h>
#include <fyrne/script/LuaStack.h>

#include <lua.hpp>

#include <cmath>
#include <string>

#include "script/LuaElementType.h"
#include "fyrne/gui/PropNames.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaErrorCode;
using script::LuaResult;

// ---- value and handle classes: T as an object of its class, read back as T -----------------------

template <typename T>
int pushValue(const Any& value, lua_State* L) {
  if (const T* held = value.tryGet<T>()) {
    return static_cast<int>(script::pushObject<T>(L, *held));
  }
  // The value has type T but holds nothing, which is an empty optional; it becomes nil below.
  FYRNE_ASSERT(value.is<T>(), "src.is<T>()");
  if (!script::makeRoom(L, 1)) {
    return static_cast<int>(LuaErrorCode::kStackOverflow);
  }
  lua_pushnil(L);
  return 0;
}

// The script module calls it only for an object whose class carries T's id.
template <typename T>
Any readValue(lua_State* L, int index) {
  const T* object = script::toConstObject<T>(L, index);
  FYRNE_ASSERT(object != nullptr, "false");
  return Any(*object);
}

// ---- integer vectors: the float classes, truncated toward zero on the way back --------------------

gfx::Vector2<float> toFloat(const gfx::Vector2<int>& v) {
  // A float holds integers exactly only up to 2^24, so larger components can change on the way:
  // 16777217 arrives as 16777216.
  return {static_cast<float>(v.x), static_cast<float>(v.y)};
}
gfx::Vector3<float> toFloat(const gfx::Vector3<int>& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
gfx::Rect<float> toFloat(const gfx::Rect<int>& r) {
  return {toFloat(r.xy), toFloat(r.wh)};
}
// The saturating conversion keeps NaN and out-of-range components defined.
int toInt(float c) {
  // Written as a negation so that NaN, for which every comparison is false, lands in this branch
  // too and becomes 0.
  if (!(c > -2147483648.0f)) {
    // The lowest int is spelled as a difference because 2147483648 does not fit an int before the
    // minus sign is applied.
    return std::isnan(c) ? 0 : -2147483647 - 1;
  }
  // 2147483648.0f is 2^31, the first float above the int range; the float just below it,
  // 2147483520, still fits. The cast drops the fraction, so 2.7 gives 2 and -2.7 gives -2.
  return c >= 2147483648.0f ? 2147483647 : static_cast<int>(c);
}
gfx::Vector2<int> toInt(const gfx::Vector2<float>& v) {
  return {toInt(v.x), toInt(v.y)};
}
gfx::Vector3<int> toInt(const gfx::Vector3<float>& v) {
  return {toInt(v.x), toInt(v.y), toInt(v.z)};
}
// Position and size are truncated separately, so the far edge can move: x 1.7 with width 2.7 ends
// at 4.4, but as integers at 1 + 2 = 3.
gfx::Rect<int> toInt(const gfx::Rect<float>& r) {
  return {toInt(r.xy), toInt(r.wh)};
}

// An empty optional has no script form here.
template <typename T>
int pushIntegral(const Any& value, lua_State* L) {
  const T* held = value.tryGet<T>();
  if (held == nullptr) {
    return static_cast<int>(LuaErrorCode::kInvalidTypeCast);
  }
  return static_cast<int>(script::pushObject(L, toFloat(*held)));
}

template <typename T>
Any readIntegral(lua_State* L, int index) {
  using F = decltype(toFloat(std::declval<T>()));
  // F follows from the toFloat overload, such as Vector2<float> for Vector2<int>. An object of
  // another class gives an empty Any instead of failing an assertion.
  const F* object = script::toConstObject<F>(L, index);
  return object != nullptr ? Any(toInt(*object)) : Any();
}

// ---- style name sets: an array of names ---------------------------------------------------------

int pushStyleNameSet(const Any& value, lua_State* L) {
  const StyleNameSet* names = value.tryGet<StyleNameSet>();
  if (names == nullptr) {
    return pushValue<StyleNameSet>(value, L);
  }
  if (!script::makeRoom(L, 2)) {
    return static_cast<int>(LuaErrorCode::kStackOverflow);
  }
  lua_createtable(L, static_cast<int>(names->size()), 0);
  for (const std::string& name : names->names()) {
    script::pushText(L, name);
    // The name is on top and the table below it. The raw length plus one is the next free index,
    // so the first name goes to 1.
    lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
  }
  return 0;
}

// nil gives the empty set, a string its names, a table of strings their names joined by blanks.
LuaResult<StyleNameSet> readStyleNames(lua_State* L, int index) {
  std::string text;
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return StyleNameSet{};
    case LUA_TSTRING: text = *script::readString(L, index); break;
    case LUA_TTABLE: {
      if (!script::makeRoom(L, 3)) {
        return LuaErrorCode::kStackOverflow;
      }
      // A relative index would point at another slot once lua_next has pushed a key and a value.
      index = lua_absindex(L, index);
      lua_pushnil(L);
      while (lua_next(L, index) != 0) {
        // Numbers are refused as well, both here and as the whole value, although Lua itself would
        // turn them into strings.
        if (lua_type(L, -1) != LUA_TSTRING) {
          // Leaving the loop early leaves the key and the value behind, so both are popped to
          // restore the stack.
          lua_pop(L, 2);
          return LuaErrorCode::kInvalidTypeCast;
        }
        // Only values count and keys are ignored. The table {"a", "b"} builds the text "a b " with
        // a blank at the end, which the parser has to accept.
        text += *script::readString(L, -1);
        text += ' ';
        lua_pop(L, 1);
      }
      break;
    }
    default: return LuaErrorCode::kInvalidTypeCast;
  }
  std::optional<StyleNameSet> names = parseStyleNameSet(text);
  if (!names) {
    return LuaErrorCode::kInvalidTableSizeInCast;
  }
  return std::move(*names);
}

Any readStyleNameSet(lua_State* L, int index) {
  LuaResult<StyleNameSet> names = readStyleNames(L, index);
  // This hook cannot report an error, so it may only be called for a value known to convert;
  // tryReadStyleNameSet is the one for other values.
  FYRNE_ASSERT(static_cast<bool>(names), "false");
  return Any(std::move(*names));
}

Result<Any> tryReadStyleNameSet(lua_State* L, int index) {
  // readStyleNames would take an absent value for the empty set; here it is an error, while an
  // explicit nil still gives the empty set.
  if (lua_isnone(L, index)) {
    return Error("Invalid ref");
  }
  LuaResult<StyleNameSet> names = readStyleNames(L, index);
  if (!names) {
    return Error(std::string(names.message()));
  }
  return Any(std::move(*names));
}

// ---- installation -------------------------------------------------------------------------------

template <typename T>
void install(TypeDb& db, int (*push)(const Any&, lua_State*), Any (*read)(lua_State*, int),
             Result<Any> (*tryRead)(lua_State*, int) = nullptr) {
  const TypeInfo& type = typeInfo<T>();
  FYRNE_ASSERT(type.isValid(), "type");
  // The push hook stands for the whole group, because the hooks are set together below.
  if (type.functions != nullptr && type.functions->toScript == push) {
    return;
  }
  db.setFunction(type, &TypeFunctions::toScript, push);
  db.setFunction(type, &TypeFunctions::fromScript, read);
  // Only StyleNameSet passes this hook; for the other types the field is left as it is.
  if (tryRead != nullptr) {
    db.setFunction(type, &TypeFunctions::tryFromScript, tryRead);
  }
}

template <typename T>
void installValue(TypeDb& db) {
  install<T>(db, &pushValue<T>, &readValue<T>);
}

template <typename T>
void installIntegral(TypeDb& db) {
  install<T>(db, &pushIntegral<T>, &readIntegral<T>);
}

}  // namespace

void registerScriptConverters() {
  TypeDb& db = TypeDb::instance();
  installValue<gfx::Vector2<float>>(db);
  installValue<gfx::Vector3<float>>(db);
  installValue<gfx::Rect<float>>(db);
  installValue<gfx::Color4<float>>(db);
  installValue<Length>(db);
  installValue<Angle>(db);
  installValue<KeyModifierState>(db);
  installValue<Document>(db);
  installValue<Element>(db);
  installValue<GlobalRef>(db);
  install<StyleNameSet>(db, &pushStyleNameSet, &readStyleNameSet, &tryReadStyleNameSet);
  installIntegral<gfx::Vector2<int>>(db);
  installIntegral<gfx::Vector3<int>>(db);
  installIntegral<gfx::Rect<int>>(db);
}

bool isElementTypeOrTag(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TNUMBER || type == LUA_TSTRING || script::toConstObject<LuaElementType>(L, index) != nullptr;
}

std::optional<TagId> readElementTypeOrTag(lua_State* L, int index) {
  // Tried before the text form, so that the number 7 is the tag 7 and not the hash of "7".
  if (script::readsAsIntegral(L, index, 0.0, 4294967295.0)) {
    return static_cast<TagId>(*script::readUnsigned(L, index));
  }
  if (const LuaElementType* type = script::toConstObject<LuaElementType>(L, index)) {
    return type->type->id;
  }
  // A number that is no unsigned 32-bit integer ends up here and is hashed as text, for example
  // 1.5 as "1.5".
  const std::string text = script::numberText(L, index);
  if (text.empty()) {
    return std::nullopt;
  }
  return static_cast<TagId>(textId(text));
}

script::ScriptRef makeElementRef(lua_State* L, const Element& element) {
  if (script::pushObject(L, element) != LuaErrorCode::kOk) {
    return script::ScriptRef();
  }
  // The reference keeps the object alive after its stack slot is popped.
  script::ScriptRef ref(L, -1);
  lua_pop(L, 1);
  return ref;
}

}  // namespace fyrne::gui::detail
