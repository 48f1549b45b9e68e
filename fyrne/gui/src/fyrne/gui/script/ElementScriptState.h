#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/script/LuaClassBinder.h>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// `forward(prop, element, ...)` and `forward(element, prop, ...)` of GuiElement, with self at
// stack index 1: forwards the props of self to descendants (Element::forward). Raises
// "Invalid number of arguments, expected at least 3", "Invalid argument, expected Element",
// "Invalid argument, expected Element or Prop", "Invalid argument, expected Prop", "Too many
// arguments" and "Props may only be forwarded to a descendant element!"; in the prop form the
// targets before a bad one have been handled.
script::Pushed forwardProps(const Element& self, lua_State* L);
// `unforward` with the same arguments and errors: ends the forwarding.
script::Pushed unforwardProps(const Element& self, lua_State* L);

// The element's state table in `state`, made on first read and kept until the state closes
// or the element goes; connects the element to `state`. An invalid element gets a new table
// that nothing keeps.
script::ScriptRef elementStateTable(const Element& element, script::ScriptState& state);

// Adds the property `state` and the methods `forward` and `unforward` to the class GuiElement
// of the state (also reached by GuiElementPrototype objects).
void bindElementScriptState(script::ScriptState& state);

}  // namespace fyrne::gui::detail
