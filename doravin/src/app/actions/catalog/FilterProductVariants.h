#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Filters the product list; the application controller's hook does the work.
struct FilterProductVariants {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
