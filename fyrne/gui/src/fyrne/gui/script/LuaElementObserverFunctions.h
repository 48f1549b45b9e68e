#pragma once

#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/script/Script.h>

#include <optional>

namespace fyrne::gui::detail {

// The script side of an observer element: the script factory and updater that its native
// callbacks (ObserverScriptCallbacks.h) call, or the element type it creates per entity. At
// most one of `factory` and `namedFactoryTagId` is set. The references belong to the element's
// connected script state (LuaStateConnection) and are dropped when it closes.
struct LuaElementObserverFunctions {
  std::optional<script::ScriptRef> factory;
  std::optional<script::ScriptRef> updater;
  std::optional<TagId> namedFactoryTagId;
  // Whether a child taken out earlier may be handed back for another entity.
  bool reuseElements = false;
};

}  // namespace fyrne::gui::detail

namespace fyrne::gui {
template <>
inline constexpr bool kElementStateHeldInPlace<detail::LuaElementObserverFunctions> = true;
}  // namespace fyrne::gui
