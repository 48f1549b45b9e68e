#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Removes the product task of the context's entity.
struct DestroyProductTask {
  void operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
