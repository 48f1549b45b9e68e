#pragma once

#include "fyrne/TimePoint.h"

namespace fyrne::core {

// Bookkeeping of a resource entity, kept by the resource manager.
struct ResourceState {
  // When the resource entity was created; cached idle resources are evicted oldest first.
  TimePoint lastAccessTime;
};

}  // namespace fyrne::core
