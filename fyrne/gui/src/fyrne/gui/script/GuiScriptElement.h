#pragma once

struct lua_State;

namespace fyrne::gui::detail {

// Adds GuiElement's identity, tree, state-flag, props, style, layer, geometry, focus and
// scrolling members (the listener, style-reading and script-state members come from their
// own files).
void bindElementMembers(lua_State* L);

}  // namespace fyrne::gui::detail
