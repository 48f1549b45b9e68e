#pragma once

#include <memory>
#include <optional>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/VolumeDetails.h"
#include "fyrne/vfs/fwd.h"

// The actions of the vfs module. Each may run on a worker thread.

namespace fyrne::vfs::actions {

// The mount table of the vfs module, or the null file system when the module is not loaded.
struct GetFileSystem {
  std::shared_ptr<FileSystem> operator()(ActionContext& context) const;
};

// The details of the file at `path`; a missing or unmounted path gives a record without
// attributes, never an error.
struct GetFileDetails {
  Path path;

  FileDetails operator()(ActionContext& context) const;
};

// The details of the volume that holds `path`; never an error.
struct GetVolumeDetails {
  Path path;

  VolumeDetails operator()(ActionContext& context) const;
};

// Mirrors the folder of the action's entity into its child entities, each carrying the
// FileDetails of one folder entry, down to `recursionDepth` levels.
struct ScanFiles {
  // When set, the action's entity first gets the FileDetails of this path.
  std::optional<Path> path;
  // Levels listed below the action's entity; 0 refreshes only the entity itself.
  int recursionDepth = 0;
  bool includeHiddenFiles = false;
  bool includeLinks = false;
  // Entries without an entity get a new child entity.
  bool createChildren = true;
  // Entities whose entry is gone or excluded are removed.
  bool destroyChildren = true;
  // Carried into every work item; no step reads it.
  bool forceUpdate = false;

  // Fails with "ScanFiles must be run on a valid entity", and with "Action was canceled" when
  // the scan was canceled (what was written so far stays).
  Result<Nothing> operator()(ActionContext& context) const;
};

// Keeps one child entity per root of the mounted file systems, each with FileDetails and
// VolumeDetails, below the action's entity (root entities for entity 0).
struct ScanVolumes {
  bool createChildren = true;
  // Children of a volume whose root is gone are removed; the volume entity stays.
  bool destroyChildren = true;

  // Fails with "Action was canceled" when canceled.
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::vfs::actions
