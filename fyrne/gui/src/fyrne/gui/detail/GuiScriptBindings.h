#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// Binds the GUI's script interface into a new state of `element` (its context owner), before
// the state is sealed. The interface comes with the GUI's script bindings; so far it binds
// nothing.
void registerGuiScriptBindings(script::ScriptState& state, const Element& element);

}  // namespace fyrne::gui::detail
