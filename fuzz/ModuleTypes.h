#pragma once

// The type registration of the targets that read into one module's types: the core types, then
// that module's, then the freeze.

#include <string_view>

#include "fyrne/CoreTypes.h"
#include "fyrne/TypeDb.h"

namespace fuzzing {

struct CoreTypesTag {};
struct ModuleTypesTag {};

// `registerTypes` may be null: the core types alone.
inline void bindModuleTypes(std::string_view module, void (*registerTypes)(fyrne::TypeDb&)) {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  db.bindModule<CoreTypesTag>("core", [](fyrne::TypeDb&) { fyrne::core::registerTypes(); });
  if (registerTypes != nullptr) {
    db.bindModule<ModuleTypesTag>(module, registerTypes);
  }
  db.setFrozen(true);
}

}  // namespace fuzzing
