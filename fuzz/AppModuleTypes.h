#pragma once

// The type registration of the targets that read the application's files: the core and net
// modules' types, then the application's and the cloud records', then the freeze.

#include "app/AppTypes.h"
#include "cloud/model/CloudTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

namespace fuzzing {

struct AppTypesTag {};
struct CloudTypesTag {};

inline void bindAppTypes() {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
  db.bindModule<AppTypesTag>("app", &qeth::app::registerAppTypes);
  db.bindModule<CloudTypesTag>("cloud", &qeth::cloud::model::registerTypes);
  db.setFrozen(true);
}

}  // namespace fuzzing
