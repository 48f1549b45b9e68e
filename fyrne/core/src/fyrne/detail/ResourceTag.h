#pragma once

#include <memory>
#include <semaphore>

#include "fyrne/Path.h"

namespace fyrne::detail {

// Names the resource an entity holds. `path` is the type's index field, so the resource
// manager finds a resource's entity by its path.
struct ResourceTag {
  Path path;
  // Serialises the load and save actions of the resource; copies of a tag share it. A
  // semaphore, not a thread-owned lock: an action takes it on a worker thread and the
  // action's finalizer releases it on the main thread. Null until the resource manager
  // creates the tag.
  std::shared_ptr<std::binary_semaphore> lock;
};

}  // namespace fyrne::detail
