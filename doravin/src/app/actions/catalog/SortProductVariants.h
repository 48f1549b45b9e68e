#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Sorts the product list; the application controller's hook does the work.
struct SortProductVariants {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
