#include "fyrne/gui/actions/CreateDebuggerWindow.h"

namespace fyrne::gui::actions {

Result<Window> CreateDebuggerWindow::operator()(ActionContext&) const { return Error("Debugger GUI not available"); }

}  // namespace fyrne::gui::actions
