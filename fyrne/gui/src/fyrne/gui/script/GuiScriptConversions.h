#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/script/Script.h>

#include <optional>

namespace fyrne::gui::detail {

// Installs the script hooks (toScript, fromScript and, for StyleNameSet, tryFromScript) of the
// GUI's value types: Vec2F, Vec3F, RectF, Color, Length, Angle, KeyModifierState, GuiDocument,
// GuiElement, GlobalRef and StyleNameSet reach scripts as objects of their classes (a set of
// style names as an array of strings; an empty optional as nil), Vec2I, Vec3I and RectI as the
// float classes (read back truncated toward zero). Before the type database is frozen; hooks
// installed already are left alone, so a second GUI module in the process changes nothing.
void registerScriptConverters();

// Whether the value at `index` is a number, a string or a GuiElementType object.
bool isElementTypeOrTag(lua_State* L, int index);
// The tag the value at `index` names: a number that is an unsigned 32-bit integer, a
// GuiElementType's tag, or the hash of a non-empty text (a string or a number's text form).
std::optional<TagId> readElementTypeOrTag(lua_State* L, int index);

// A new GuiElement object for the element as a registry reference; empty when the class is not
// bound in the state.
script::ScriptRef makeElementRef(lua_State* L, const Element& element);

}  // namespace fyrne::gui::detail
