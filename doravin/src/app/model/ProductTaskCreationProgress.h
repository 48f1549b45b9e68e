#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// How far the creation of tasks for a selection of products has come; the payload of that
// action's progress reports.
struct ProductTaskCreationProgress {
  // processedItemCount / totalItemCount.
  float progress = 0.0F;
  // Products to check.
  int totalItemCount = 0;
  // Products handled, whatever the outcome.
  int processedItemCount = 0;
  // Products handled whose task can start.
  int validItemCount = 0;
};

// Registers "ProductTaskCreationProgress"; `validItemCount` binds before `processedItemCount`.
void registerProductTaskCreationProgress(fyrne::TypeDb& db);

}  // namespace qeth::app::model
