#pragma once

#include "fyrne/Module.h"
#include "fyrne/fwd.h"
#include "fyrne/gui/Window.h"

namespace fyrne::gui {

class GuiBackend;

// The module "gui". Its bind step registers every GUI type, the GUI's two file formats and the
// framework's props and tags; the module runs the GUI actions and hands out the main window.
class GuiModule : public Module<StringId{"gui"}> {
public:
  // `backend` must not be null and must outlive the module.
  explicit GuiModule(GuiBackend* backend);
  ~GuiModule() override;

  // In this order: the value types, the enumerations, the handle types with the seven
  // anonymous types, WindowState and AppStartEvent, the 53 GUI events, the 13 actions (the
  // first seven allowed on workers), the font and image formats, then the props and tags.
  static void bindTypes(TypeDb& db);

  GuiBackend* backend() const noexcept { return m_backend; }
  // The first window the module made, or the empty Window while there is none.
  Window mainWindow() const;

private:
  GuiBackend* m_backend;
};

}  // namespace fyrne::gui
