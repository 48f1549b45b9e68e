#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Filters the asset list; the application controller's hook does the work.
struct FilterProductAssets {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
