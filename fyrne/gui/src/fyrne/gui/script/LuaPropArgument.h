#pragma once

#include <fyrne/gui/PropId.h>
#include <fyrne/script/LuaClassBinder.h>

#include <optional>

#include "script/LuaPropType.h"

// The argument forms of the style and animation members: a prop id given as a GuiPropType or as
// its 32-bit number, and an optional number that nil or a missing argument leaves out.

namespace fyrne::gui::detail {

struct PropIdArgument {
  PropId id{};
};

struct OptionalNumberArgument {
  std::optional<unsigned int> value;
};

}  // namespace fyrne::gui::detail

namespace fyrne::script::detail {

template <>
struct Arg<gui::detail::PropIdArgument> {
  static constexpr int kSlots = 1;
  static bool check(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER || script::toConstObject<gui::detail::LuaPropType>(L, index) != nullptr;
  }
  static gui::detail::PropIdArgument get(lua_State* L, int index) {
    if (const auto* prop = script::toConstObject<gui::detail::LuaPropType>(L, index)) {
      return {prop->type->id};
    }
    return {static_cast<gui::PropId>(takeRead(readUnsigned(L, index), index))};
  }
};

template <>
struct Arg<gui::detail::OptionalNumberArgument> {
  static constexpr int kSlots = 1;
  static bool check(lua_State* L, int index) { return lua_isnoneornil(L, index) || lua_type(L, index) == LUA_TNUMBER; }
  static gui::detail::OptionalNumberArgument get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) {
      return {};
    }
    return {takeRead(readUnsigned(L, index), index)};
  }
};

}  // namespace fyrne::script::detail
