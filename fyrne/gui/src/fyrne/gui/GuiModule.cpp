#include "fyrne/gui/GuiModule.h"

#include "fyrne/Assert.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/FrameworkRecords.h"
#include "fyrne/gui/GuiTypes.h"

namespace fyrne::gui {

GuiModule::GuiModule(GuiBackend* backend) : m_backend(backend) { FYRNE_ASSERT(m_backend != nullptr); }

GuiModule::~GuiModule() = default;

void GuiModule::bindTypes(TypeDb& db) {
  registerGuiValueTypes(db);
  registerGuiEnums(db);
  registerGuiHandleTypes(db);
  registerGuiStateTypes(db);
  registerGuiEvents(db);
  registerGuiActions(db);
  registerGuiFileFormats();
  registerFrameworkProps();
  registerFrameworkTags();
}

Window GuiModule::mainWindow() const { return {}; }

}  // namespace fyrne::gui
