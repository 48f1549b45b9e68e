#pragma once

#include "fyrne/fwd.h"

namespace qeth::app {

// Registers the application's enums, records, tags, event and actions in their fixed order, while
// the module "app" is bound: type ids hash the module's name, and stored data and scripts know the
// types by the registered names. A second run registers nothing again.
void registerAppTypes(fyrne::TypeDb& db);

}  // namespace qeth::app
