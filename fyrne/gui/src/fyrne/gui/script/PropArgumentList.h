#pragma once

#include <fyrne/gui/PropId.h>
#include <fyrne/script/LuaClassBinder.h>

#include <array>
#include <cstddef>
#include <span>

#include "script/LuaPropType.h"

namespace fyrne::gui::detail {

// The GuiPropType arguments from `first` to the top of the stack, at most 16, as forward and
// redirect take them after their target element. Raises "Invalid argument, expected Prop" and
// "Too many arguments".
struct PropArgumentList {
  static constexpr std::size_t kMaxProps = 16;

  PropArgumentList(lua_State* L, int first) {
    const int count = lua_gettop(L);
    for (int i = first; i <= count; ++i) {
      const auto* prop = script::toConstObject<LuaPropType>(L, i);
      if (prop == nullptr) {
        throw script::ScriptError("Invalid argument, expected Prop");
      }
      if (size == kMaxProps) {
        throw script::ScriptError("Too many arguments");
      }
      ids[size++] = prop->type->id;
    }
  }

  std::span<const PropId> view() const noexcept { return {ids.data(), size}; }

  std::array<PropId, kMaxProps> ids{};
  std::size_t size = 0;
};

}  // namespace fyrne::gui::detail
