#pragma once

#include "fyrne/TypeDb.h"

namespace fyrne::detail {

// Binds module class M under its name: runs M::bindTypes(TypeDb&) when M has one, with M as
// the type database's current module. Once per process; after the database was frozen by a
// starting System, binding a new module class ends the process ("Must bind all modules
// before starting the first system!").
template <typename M>
void bindModuleTypes() {
  TypeDb::instance().bindModule<M>(M::kName, [](TypeDb& db) {
    if constexpr (requires { M::bindTypes(db); }) {
      M::bindTypes(db);
    }
  });
}

}  // namespace fyrne::detail
