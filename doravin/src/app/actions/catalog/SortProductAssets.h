#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Sorts the asset list; the application controller's hook does the work.
struct SortProductAssets {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
