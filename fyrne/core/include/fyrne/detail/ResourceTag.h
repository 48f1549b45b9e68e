#pragma once

#include <memory>

#include "fyrne/Path.h"
#include "fyrne/platform/CriticalSection.h"

namespace fyrne::detail {

// Names the resource an entity holds. `path` is the type's index field, so the resource
// manager finds a resource's entity by its path.
struct ResourceTag {
  Path path;
  // Serialises the load and save actions of the resource; copies of a tag share it. Taken by
  // an action's body and released by its finalizer, which the runner calls on the thread that
  // ran the body; re-entrant, so a nested load of the same resource on that thread goes on.
  // Null until the resource manager creates the tag.
  std::shared_ptr<CriticalSection> lock;
};

}  // namespace fyrne::detail
