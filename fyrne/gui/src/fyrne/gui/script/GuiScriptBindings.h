#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/script/Script.h>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// Binds the GUI's script interface into a new state of `element` (its context owner), before
// the state is sealed: the eighteen classes Vec2, Vec3, Rect, Color, Length, Angle,
// KeyModifierState, GlobalRef, GuiPropType, GuiElementType, GuiAnimationSequence, GuiStyle,
// GuiStyleContainer, GuiElement, GuiAttachment, GuiElementPrototype (derived from GuiElement),
// GuiElementSlot and GuiDocument in this order, the table `gui` with `bindElement` and
// `globalRef`, and the read-only tables `Gui.Props` and `Gui.Elements`.
void registerGuiScriptBindings(script::ScriptState& state, const Element& element);

// A new read-only table of a GuiPropType per prop of the GUI database that scripts may use
// (not hidden, of a usable value type), in byte-wise name order, each under its script key
// ("maxWidth" as "MaxWidth", "qeth.productVersion" as "QethProductVersion") and its name.
script::ScriptRef makePropsTable(lua_State* L);
// The same for the tag names of the element types that are neither internal nor defined by
// scripts, in the database's order; the values are the names as strings.
script::ScriptRef makeElementsTable(lua_State* L);

}  // namespace fyrne::gui::detail
