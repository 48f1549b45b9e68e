#pragma once

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/vfs/fwd.h"

#include <string>

namespace fyrne::vfs {

// The space and display name of the volume that holds `path`; a component of scanned volumes.
// Fields are bound in the order path, name, usableSpace, freeSpace, totalSpace,
// lastRefreshTime, which differs from the member order.
struct VolumeDetails {
  // For a scanned volume the root path of the volume; never changed by a refresh.
  Path path;
  std::string name;
  ByteSize freeSpace;
  ByteSize totalSpace;
  // Bytes available to the calling user.
  ByteSize usableSpace;
  TimePoint lastRefreshTime{};
};

// Fills name, the three space values and lastRefreshTime for the volume holding the record's
// path as `fileSystem` resolves it. A regular file is measured through its parent folder; a
// path that is not an existing folder gets zero space and keeps its name.
void refreshVolumeDetails(VolumeDetails& details, FileSystem& fileSystem);

}  // namespace fyrne::vfs
