#pragma once

#include <optional>
#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/HeldResourceLock.h"
#include "fyrne/fwd.h"

// The two actions through which resources are read from and written to files. Their own
// call operators only take the resource's lock; the virtual file system attaches the reading
// and writing as hooks, and the resource manager's finalizer releases the lock the run took.

namespace fyrne::core::actions {

// Loads components of the action's entity (a resource entity) from a file.
struct LoadResourceData {
  Path sourcePath;                             // the file to load
  std::optional<std::string> formatExtension;  // the file format to use instead of the path's extension
  TypeSet types;                               // components the load must produce
  TypeSet optionalTypes;                       // components produced as well where a format can
  bool forceReload = false;                    // also load types the entity carries already
  std::optional<ResourceHandle> resourceHandle;  // set by the resource manager; not a field
  mutable detail::HeldResourceLock heldLock;     // the lock this run took; not a field

  // Takes the lock of the entity's ResourceTag; fails with "Resource tag is missing" when the
  // entity has none or its storage is gone.
  Result<Nothing> operator()(ActionContext& context) const;
};

// Writes components of the action's entity to a file.
struct SaveResourceData {
  Path sourcePath;                             // the file to write
  std::optional<std::string> formatExtension;  // the file format to use instead of the path's extension
  TypeSet types;                               // components of the entity to save
  std::optional<ResourceHandle> resourceHandle;  // set by the resource manager; not a field
  bool allowOverwrite = false;                 // whether an existing file may be replaced
  mutable detail::HeldResourceLock heldLock;     // the lock this run took; not a field

  // As LoadResourceData's.
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::core::actions
