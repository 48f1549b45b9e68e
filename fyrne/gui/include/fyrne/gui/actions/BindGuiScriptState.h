#pragma once

#include "fyrne/fwd.h"

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::actions {

// Run on every new script state of an element right after the GUI's script interface was bound
// into it and before it is sealed, so that hooks on this action add bindings of their own. Does
// nothing itself. Registered as "BindGuiScriptState"; not serialisable, main thread.
struct BindGuiScriptState {
  script::ScriptState* scriptState = nullptr;

  void operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
