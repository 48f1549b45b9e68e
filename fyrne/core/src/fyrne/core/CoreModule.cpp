#include "fyrne/core/CoreModule.h"

#include "fyrne/CoreTypes.h"

namespace fyrne::core {

void CoreModule::bindTypes(TypeDb& /*db*/) {
  // The core registration works on the process-wide database, which is `db`.
  registerTypes();
}

}  // namespace fyrne::core
