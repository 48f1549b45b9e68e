#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::gui {

// Registers the enums IconPlacement and AlertBoxKind in the module being bound, then the
// application's 26 element props ("qeth.label", "qeth.progress", ...) in the GUI database, none
// owned by an element type. The props' value types must be registered before: the GUI's
// (Color) and the application's model types. A second run changes nothing.
void registerGuiTypes(fyrne::TypeDb& db);

}  // namespace qeth::app::gui
