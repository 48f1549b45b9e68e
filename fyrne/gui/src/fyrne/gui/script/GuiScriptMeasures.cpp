#include "script/GuiScriptMeasures.h"

#include <fyrne/gui/Angle.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiValueText.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/Length.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>

#include <cstdint>
#include <string>

#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;

// The unit of a two-argument form (argument #2): only values of the enumeration are built.
template <typename Unit>
Unit checkedUnit(Unit unit, Unit last) {
  if (static_cast<std::uint32_t>(unit) > static_cast<std::uint32_t>(last)) {
    script::detail::throwArgumentError(2, script::LuaErrorCode::kInvalidTypeCast);
  }
  return unit;
}

Length toPercent(const Length& length, float reference) {
  if (length.unit == Length::Unit::kPercentage) {
    return length;
  }
  if (reference == 0.0f) {
    return Length{100.0f, Length::Unit::kPercentage};
  }
  return Length{length.value / reference * 100.0f, Length::Unit::kPercentage};
}

// The factor is the float written 57.295776, just below the float nearest to 180/pi.
Angle toDeg(const Angle& angle) {
  if (angle.unit == Angle::Unit::kDegrees) {
    return angle;
  }
  return Angle{angle.value * 57.295776f, Angle::Unit::kDegrees};
}

void bindLength(lua_State* L) {
  const auto undefined = [] { return Length{}; };
  const auto points = [](float value) { return Length{value, Length::Unit::kPoints}; };
  const auto withUnit = [](float value, Length::Unit unit) {
    return Length{value, checkedUnit(unit, Length::Unit::kUndefined)};
  };
  LuaClassBinder<Length>(L, "Length")
      .addConstructors(undefined, points, withUnit)
      .addStaticFunction("new", undefined, points, withUnit)
      .addStaticFunction("points", points)
      .addStaticFunction("percent", [](float value) { return Length{value, Length::Unit::kPercentage}; })
      .addProperty(
          "value", [](const Length& length) { return length.value; },
          [](Length& length, float value) { length.value = value; })
      .addProperty("unit", [](const Length& length) { return length.unit; })
      .addFunction("toPoints", [](const Length& length, float reference) { return length.toPoints(reference); })
      .addFunction("toPercent", &toPercent)
      .addFunction("__tostring", [](const Length& length) { return toString(length); })
      .addFunction("__eq", [](const Length& a, const Length& b) { return a == b; })
      .closePlainly();
}

void bindAngle(lua_State* L) {
  const auto zero = [] { return Angle{}; };
  const auto radians = [](float value) { return Angle{value, Angle::Unit::kRadians}; };
  const auto withUnit = [](float value, Angle::Unit unit) {
    return Angle{value, checkedUnit(unit, Angle::Unit::kDegrees)};
  };
  LuaClassBinder<Angle>(L, "Angle")
      .addConstructors(zero, radians, withUnit)
      .addStaticFunction("new", zero, withUnit)
      .addStaticFunction("deg", [](float value) { return Angle{value, Angle::Unit::kDegrees}; })
      .addStaticFunction("rad", radians)
      .addProperty(
          "value", [](const Angle& angle) { return angle.value; }, [](Angle& angle, float value) { angle.value = value; })
      .addProperty("unit", [](const Angle& angle) { return angle.unit; })
      .addFunction("toDeg", &toDeg)
      .addFunction("toRad", [](const Angle& angle) { return angle.toRad(); })
      .addFunction("__tostring", [](const Angle& angle) { return toString(angle); })
      .addFunction("__eq", [](const Angle& a, const Angle& b) { return a == b; })
      .closePlainly();
}

// A read-write property of one modifier bit; any truthy value sets it.
template <std::uint32_t Bit>
bool hasBit(const KeyModifierState& state) {
  return (state.bits & Bit) != 0;
}
template <std::uint32_t Bit>
void setBit(KeyModifierState& state, bool on) {
  state.bits = on ? (state.bits | Bit) : (state.bits & ~Bit);
}

void bindKeyModifierState(lua_State* L) {
  // Arguments, if any, are ignored.
  const auto empty = [] { return KeyModifierState{}; };
  LuaClassBinder<KeyModifierState>(L, "KeyModifierState")
      .addConstructors(empty)
      .addStaticFunction("new", empty)
      .addFunction("__eq", [](const KeyModifierState& a, const KeyModifierState& b) { return a.bits == b.bits; })
      .addProperty("empty", [](const KeyModifierState& state) { return state.empty(); })
      .addProperty("ctrl", &hasBit<2>, &setBit<2>)
      .addProperty("shift", &hasBit<1>, &setBit<1>)
      .addProperty("alt", &hasBit<4>, &setBit<4>)
      .addProperty("meta", &hasBit<8>, &setBit<8>)
      .addProperty("command", &hasBit<2>)
      .closePlainly();
}

void bindGlobalRef(lua_State* L, const Element& owner) {
  LuaClassBinder<GlobalRef> binder(L, "GlobalRef");
  // The type is registered anonymously (it travels in prop values only), which the binder skips;
  // scripts hand references back as prop values, so the class carries its id all the same.
  script::setClassTypeId(L, typeInfo<GlobalRef>().id);
  binder.addConstructors([](std::string_view name) { return GlobalRef{textId(name)}; })
      .addProperty("value",
                   [owner](const GlobalRef& ref, lua_State* S) {
                     static const Any kNone;
                     const Any* value = &kNone;
                     if (owner.isValid()) {
                       if (const auto* globals = owner.registry()->ctx().find<GlobalTable>()) {
                         value = &globals->get(ref);
                       }
                     }
                     if (const script::LuaErrorCode pushed = script::anyToRef(S, *value);
                         pushed != script::LuaErrorCode::kOk) {
                       throw script::ScriptError(std::string(script::errorText(pushed)));
                     }
                     return script::Pushed{1};
                   })
      .closePlainly();
}

}  // namespace

void bindMeasureClasses(lua_State* L, const Element& owner) {
  bindLength(L);
  bindAngle(L);
  bindKeyModifierState(L);
  bindGlobalRef(L, owner);
}

}  // namespace fyrne::gui::detail
