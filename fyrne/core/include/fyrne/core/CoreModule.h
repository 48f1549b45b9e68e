#pragma once

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

namespace fyrne::core {

// The module "core": binding it registers the framework's core types, actions and events.
// The host loads it first, so the core registration precedes every other module's.
class CoreModule : public Module<StringId{"core"}> {
public:
  // The bind step: the core registration.
  static void bindTypes(TypeDb& db);
};

}  // namespace fyrne::core
