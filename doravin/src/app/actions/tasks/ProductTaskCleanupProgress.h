#pragma once

#include "fyrne/Path.h"

namespace qeth::app::actions {

// The progress of the cleanup step of a product task.
struct ProductTaskCleanupProgress {
  int totalItemCount = 0;
  int processedItemCount = 0;
  fyrne::Path currentItemPath;
};

}  // namespace qeth::app::actions
