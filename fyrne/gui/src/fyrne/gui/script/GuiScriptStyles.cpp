/*
 * Binds GuiStyle, GuiStyleContainer and the style part of GuiElement for Lua, and carries prop
 * values between elements and the Lua stack. Reads fetch an Any from the element or container and
 * push it; writes go through setPropFromScript, which picks the kind of write from what lies on
 * the stack. A LuaStyle wraps an element handle rather than a copy of the props, so a write
 * through one object shows in others of the same entity. Failed pushes and conversions leave as
 * exceptions. bindStyleClasses is the entry point that adds all three classes to a state.
 */
#include "script/GuiScriptStyles.h"

#include <fyrne/Any.h>
#include <fyrne/Assert.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/StyleContainer.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>

#include <fmt/format.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "script/LuaPropArgument.h"
#include "script/LuaPropType.h"
#include "script/LuaStyle.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;
using script::Pushed;

// Pushes the value; a value without a script form raises its push error.
Pushed pushValue(lua_State* L, const Any& value) {
  script::detail::throwOnPushError(script::anyToRef(L, value));
  return Pushed{1};
}

// Returns a reference into the prop type's record, so callers can choose between it and a stored
// value without copying either.
const Any& defaultOf(PropId id) { return GuiDb::instance().getPropType(id).defaultValue; }

// The value that applies to the prop: own, forwarded or linked, from a style, else the default;
// nil for an invalid handle.
Pushed getConverted(const LuaStyle& style, const LuaPropType& prop, lua_State* L, bool withDefault) {
  // Held as a pointer so that the default can take the place of an empty value without a copy.
  const Any* value = &style.style.getProp(prop.type->id);
  // The validity test keeps `get` on a dead handle at nil; without it the handle would answer with
  // defaults as if the element still existed. `optGet` passes false and gets nil for an unset
  // prop.
  if (value->empty() && withDefault && style.style.isValid()) {
    value = &prop.type->defaultValue;
  }
  if (value->empty()) {
    lua_pushnil(L);
    return Pushed{1};
  }
  // The stored type can differ from the one scripts work with, so the value is converted to
  // scriptValueType first, the same type setPropFromScript reads with.
  return pushValue(L, value->convertTo(&scriptValueType(*prop.type)));
}

// One step of `for prop, value in pairs(style)`: the entity's own entries read anew at each step
// by position, so entries added or removed during the loop shift what later steps see. A handle
// that became invalid ends the loop, as an invalid one never starts it.
Pushed styleStep(const Element& style, std::size_t& position, lua_State* L) {
  // Fetched again rather than kept between steps, since the loop body may call `set` or `remove`
  // and change the list.
  const std::vector<Element::PropEntry>& entries = style.ownProps();
  if (position >= entries.size()) {
    return Pushed{0};
  }
  // With entries A, B, C, removing A in the first step leaves B at position 0 while the loop goes
  // on at 1, so C comes next and B is skipped.
  const Element::PropEntry& entry = entries[position++];
  script::detail::throwOnPushError(script::pushObject(L, LuaPropType{&GuiDb::instance().getPropType(entry.id)}));
  // A link to a document global travels as its GlobalRef object, which `set` takes back.
  if (const GlobalRef* ref = entry.value.tryGet<GlobalRef>()) {
    script::detail::throwOnPushError(script::pushObject(L, *ref));
  } else {
    script::detail::throwOnPushError(script::anyToRef(L, entry.value));
  }
  return Pushed{2};
}

// `#style` and `pairs` cover the entity's own entries, while `get` also finds forwarded, linked
// and styled values. A style of length 0 can therefore still answer `get` with something other
// than the default.
void bindStyle(lua_State* L) {
  LuaClassBinder<LuaStyle>(L, "GuiStyle")
      .addFunction("__len", [](const LuaStyle& self) { return self.style.ownProps().size(); })
      .addFunction("__pairs",
                   [](const LuaStyle& self, lua_State* S) {
                     // The closure owns a copy of the handle and its own position, hence
                     // `mutable`. Two loops over one style do not disturb each other, and the loop
                     // does not depend on the Lua object staying alive.
                     script::pushFunction(S, "GuiStyle iterator", [style = self.style, position = std::size_t{0}](lua_State* T) mutable {
                       return styleStep(style, position, T);
                     });
                     return Pushed{1};
                   })
      .addFunction("__eq", [](const LuaStyle& a, const LuaStyle& b) { return a.style == b.style; })
      .addFunction("set",
                   [](const LuaStyle& self, const LuaPropType& prop, script::ScriptRef, lua_State* S) {
                     // Index 3 is the value, after the style at 1 and the prop at 2. It is read
                     // from the stack so that setPropFromScript can tell nil and the object kinds
                     // apart.
                     setPropFromScript(self.style, *prop.type, S, 3);
                     // Returns the style itself, which allows chains such as style:set(a,
                     // 1):set(b, 2).
                     lua_pushvalue(S, 1);
                     return Pushed{1};
                   })
      .addFunction("isSet",
                   [](const LuaStyle& self, PropIdArgument prop) {
                     // An argument that resolves to the zero id names no prop and answers false
                     // without asking the element.
                     return prop.id != PropId{} && self.style.isPropSet(prop.id);
                   })
      .addFunction("get", [](const LuaStyle& self, const LuaPropType& prop,
                             lua_State* S) { return getConverted(self, prop, S, true); })
      .addFunction("optGet", [](const LuaStyle& self, const LuaPropType& prop,
                                lua_State* S) { return getConverted(self, prop, S, false); })
      .addFunction("remove",
                   [](const LuaStyle& self, PropIdArgument prop) {
                     // `self` is const, so the removal runs on a copy of the handle; both name the
                     // same entity.
                     Element style = self.style;
                     style.removeProp(prop.id);
                     return LuaStyle{style};
                   })
      .addFunction("clear",
                   [](const LuaStyle& self) {
                     Element style = self.style;
                     style.clearProps();
                   })
      .closePlainly();
}

// One step of `for i, style in pairs(container)`: keys count from 1, positions from 0.
Pushed containerStep(const StyleContainer& container, std::uint32_t& position, lua_State* L) {
  if (position >= container.size()) {
    return Pushed{0};
  }
  const Element style = container.at(position++);
  // The position was advanced by the read above, so it already is the 1-based key: the first step
  // reads at(0) and pushes 1.
  script::pushInteger(L, position);
  script::detail::throwOnPushError(script::pushObject(L, LuaStyle{style}));
  return Pushed{2};
}

void bindStyleContainer(lua_State* L) {
  LuaClassBinder<StyleContainer>(L, "GuiStyleContainer")
      .addFunction("__len", [](const StyleContainer& self) { return self.size(); })
      .addFunction("__pairs",
                   [](const StyleContainer& self, lua_State* S) {
                     script::pushFunction(S, "GuiStyleContainer iterator",
                                          [container = self, position = std::uint32_t{0}](lua_State* T) mutable {
                                            return containerStep(container, position, T);
                                          });
                     return Pushed{1};
                   })
      // Keys that name no member: the style at that 0-based position of the element's styles.
      .addIndexFallback([](const StyleContainer& self, script::ScriptRef, lua_State* S) -> std::optional<LuaStyle> {
        // The key is at index 2. The bounds are those of a 32-bit unsigned integer, so the cast
        // below loses nothing; keys such as -1 or 1.5 give no answer. Unlike the keys of `pairs`,
        // this index starts at 0: container[0] is the style that `pairs` yields under key 1.
        if (!script::readsAsIntegral(S, 2, 0.0, 4294967295.0)) {
          return std::nullopt;
        }
        const auto position = static_cast<std::uint32_t>(*script::readUnsigned(S, 2));
        if (position >= self.size()) {
          return std::nullopt;
        }
        return LuaStyle{self.at(position)};
      })
      .addFunction("isSet", [](const StyleContainer& self, PropIdArgument prop) { return self.isSet(prop.id); })
      .addFunction("get",
                   [](const StyleContainer& self, PropIdArgument prop, lua_State* S) {
                     // Falls back to the prop's default when the container has no value. The value
                     // is pushed in its stored type, without the conversion that getConverted
                     // makes for a single style.
                     const Any& value = self.get(prop.id, true);
                     return pushValue(S, value.empty() ? defaultOf(prop.id) : value);
                   })
      .addFunction("optGet", [](const StyleContainer& self, PropIdArgument prop,
                                lua_State* S) { return pushValue(S, self.get(prop.id, false)); })
      .closePlainly();
}

void bindElementStyles(lua_State* L) {
  LuaClassBinder<Element>(L, "GuiElement")
      .addConstructors([] { return Element{}; })
      .addFunction(
          "getStyle", [](const Element& self) { return self.getStyle(); },
          [](const Element& self, std::string_view variant) { return self.getStyle(variant); })
      .closePlainly();
}

}  // namespace

// The order of the tests matters: nil, GlobalRef and GuiPropType have meanings of their own and
// must be caught before the general conversion, which would try to read them as the prop's value
// type.
void setPropFromScript(Element element, const PropType& prop, lua_State* L, int index) {
  if (!element.isValid()) {
    return;
  }
  FYRNE_ASSERT(prop.id != PropId{}, "a registered prop type");
  if (lua_isnoneornil(L, index)) {
    element.removeProp(prop.id);
  } else if (const GlobalRef* global = script::toConstObject<GlobalRef>(L, index)) {
    element.setProp(prop.id, Any(*global));
  } else if (const LuaPropType* other = script::toConstObject<LuaPropType>(L, index)) {
    element.setProp(prop.id, Any(other->type->id));
  } else {
    const TypeInfo& type = scriptValueType(prop);
    // The conversion finishes before the element is touched, which is why a failure can raise and
    // leave the old value in place.
    Result<Any> value = script::refToAny(L, index, type);
    if (!value) {
      throw script::ScriptError(
          fmt::format("Failed to construct Prop {} value of type {}: {}", prop.name, type.name, value.error().message()));
    }
    element.setProp(prop.id, *value);
  }
}

void bindStyleClasses(lua_State* L) {
  bindStyle(L);
  bindStyleContainer(L);
  bindElementStyles(L);
}

}  // namespace fyrne::gui::detail
