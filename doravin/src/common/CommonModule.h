#pragma once

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

namespace qeth::common {

// The module "common": the error records and the sort position that the application and the
// cloud layer share. It loads no module of its own and has no start, tick or shutdown work.
class CommonModule : public fyrne::Module<fyrne::StringId{"common"}> {
public:
  // Binds the net module (its status codes are field types here), then registers
  // InternalError, VersionMismatchError, AuthError, BackendError, NetworkError and
  // SortPosition, in this order.
  static void bindTypes(fyrne::TypeDb& db);
};

}  // namespace qeth::common
