#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Registers the application's 63 actions in their fixed order under the module being bound.
// The internal actions are hidden from scripts; the actions from "CreateProductTask" on may run
// nested on a worker thread.
void registerActionTypes(fyrne::TypeDb& db);

}  // namespace qeth::app::actions
