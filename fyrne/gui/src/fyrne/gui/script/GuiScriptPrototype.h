#pragma once

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// Adds the members of GuiElementPrototype (defaultSlot, useDefaultStyle, extend, the on...
// handlers, redirect, link, attachment, observe) to the class of the state. Handlers and
// script references belong to `state`.
void bindPrototypeMembers(script::ScriptState& state);

}  // namespace fyrne::gui::detail
