#pragma once

#include <fyrne/gui/Element.h>

struct lua_State;

namespace fyrne::gui::detail {

// Registers the script classes Length, Angle, KeyModifierState and GlobalRef, in this order.
// Units cross as the integers of their enumerations. A GlobalRef's `value` is read from the
// globals of `owner`'s document (the element the state was made for).
void bindMeasureClasses(lua_State* L, const Element& owner);

}  // namespace fyrne::gui::detail
