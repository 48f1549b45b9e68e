#include "fyrne/gui/actions/BindGuiScriptState.h"

namespace fyrne::gui::actions {

void BindGuiScriptState::operator()(ActionContext&) const {}

}  // namespace fyrne::gui::actions
