#pragma once

#include "fyrne/fwd.h"

namespace qeth::cloud::model {

// Registers the records of the cloud API under the current module ("cloud"), in catalogue order,
// with their fields bound under their JSON keys. Runs inside the module's bind step, before the
// type database is frozen.
void registerTypes(fyrne::TypeDb& db);

}  // namespace qeth::cloud::model
