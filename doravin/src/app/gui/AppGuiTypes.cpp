#include "app/gui/AppGuiTypes.h"

#include "app/gui/AppElementTypes.h"
#include "app/gui/DoravinEvents.h"
#include "app/gui/GuiTypes.h"

namespace qeth::app::gui {

void registerAppGuiTypes(fyrne::TypeDb& db) {
  registerGuiTypes(db);
  DoravinEvents::registerDoravinEvents(db);
  registerAppElementTypes();
}

}  // namespace qeth::app::gui
