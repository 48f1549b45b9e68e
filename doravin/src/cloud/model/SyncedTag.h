#pragma once

#include "fyrne/TimePoint.h"

namespace qeth::cloud::model {

// Marks when a sync last confirmed the entity that carries it.
struct SyncedTag {
  fyrne::TimePoint syncedAt;
};

}  // namespace qeth::cloud::model
