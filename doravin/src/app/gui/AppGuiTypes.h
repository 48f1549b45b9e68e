#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::gui {

// The application's additions to the GUI, the last step of the application's registration:
// its enums and props (registerGuiTypes), then its ten GUI events, then its four element types.
// Needs the module "gui" bound before. A second run changes nothing.
void registerAppGuiTypes(fyrne::TypeDb& db);

}  // namespace qeth::app::gui
