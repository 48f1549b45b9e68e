#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropType.h>

struct lua_State;

namespace fyrne::gui::detail {

// Writes the script value at `index` to the element's prop: nil removes the assigned value, a
// GlobalRef links the prop to the document global, a GuiPropType stores that prop's id, any
// other value is converted to the prop's value type. A failed conversion raises "Failed to
// construct Prop %s value of type %s: %s" and leaves the prop as it was. Nothing happens on an
// invalid element.
void setPropFromScript(Element element, const PropType& prop, lua_State* L, int index);

// Adds the members of GuiStyle and GuiStyleContainer, and GuiElement's constructor (an invalid
// element, arguments ignored) and `getStyle`.
void bindStyleClasses(lua_State* L);

}  // namespace fyrne::gui::detail
