#pragma once

struct lua_State;

namespace fyrne::gui::detail {

// Registers the script classes Vec2, Vec3, Rect and Color, in this order, over the graphics
// value types. Objects hold their own copy; every operation yielding a value makes a new one.
void bindGeometryClasses(lua_State* L);

}  // namespace fyrne::gui::detail
