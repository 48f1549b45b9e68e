#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The configured temporary folder, by choice with the system default as fallback; invalid when
// none can be determined.
struct GetTempPathW {
  bool allowFallback = true;

  fyrne::Path operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<GetTempPathW>& t);
};

}  // namespace qeth::app::actions
