#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The version of the context's product whose assets the asset browser shows; 0 for none.
struct FindBrowsableVersionId {
  long long operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
