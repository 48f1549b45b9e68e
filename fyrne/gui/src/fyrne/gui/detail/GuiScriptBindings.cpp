/*
 * Leaves a new script state unchanged; both arguments are ignored.
 */
#include "fyrne/gui/detail/GuiScriptBindings.h"

namespace fyrne::gui::detail {

void registerGuiScriptBindings(script::ScriptState&, const Element&) {}

}  // namespace fyrne::gui::detail
