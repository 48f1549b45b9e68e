#pragma once

#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/script/Script.h>

#include <optional>

namespace fyrne::gui::detail {

// The element's script table (the GuiElement property `state`), kept from its first read until
// the element's script state closes or the element goes.
struct LuaElementStateTable {
  std::optional<script::ScriptRef> table;
};

}  // namespace fyrne::gui::detail

namespace fyrne::gui {
template <>
inline constexpr bool kElementStateHeldInPlace<detail::LuaElementStateTable> = true;
}  // namespace fyrne::gui
