#include "fyrne/gui/detail/ScriptElementSetUp.h"

namespace fyrne::gui::detail {

void scriptElementSetUp(const ElementPrototype& /*prototype*/, GuiEntity /*parentHint*/) {}

}  // namespace fyrne::gui::detail
