/*
 * Finds the GUI module through the action's runner and returns its main window. A missing runner,
 * module map or module, or one of another type, ends in the same error.
 */
#include "fyrne/gui/actions/GetMainWindow.h"

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/SystemContext.h"
#include "fyrne/gui/GuiModule.h"

namespace fyrne::gui::actions {

Result<Window> GetMainWindow::operator()(ActionContext& context) const {
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  // The cast of a null find result is null too, so one test below covers every gap.
  const auto* module = modules != nullptr ? dynamic_cast<const GuiModule*>(modules->find(GuiModule::kId)) : nullptr;
  if (module == nullptr) {
    return Error("Module not available");
  }
  return module->mainWindow();
}

}  // namespace fyrne::gui::actions
