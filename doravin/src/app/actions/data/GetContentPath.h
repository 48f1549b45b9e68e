#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The configured content folder, by choice with the system default as fallback; invalid when
// none can be determined.
struct GetContentPath {
  bool allowFallback = true;

  fyrne::Path operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<GetContentPath>& t);
};

}  // namespace qeth::app::actions
