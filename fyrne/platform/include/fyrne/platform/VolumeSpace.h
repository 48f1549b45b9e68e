#pragma once

#include <string>

namespace fyrne::platform {

// The space figures of the volume that holds a path (a file or a directory), in bytes.
struct VolumeSpace {
  unsigned long long free = 0;    // all free bytes
  unsigned long long total = 0;   // the volume's size
  unsigned long long usable = 0;  // free bytes available to unprivileged users
};

// The figures of the volume holding `path`; all 0 when the path cannot be queried (it does not
// exist, say).
VolumeSpace volumeSpace(const std::string& path) noexcept;

// Test hook: from now on `path` and every path below it report `freeBytes` as their free and
// usable figures (the total stays the volume's). A later call for the same folder replaces it; the
// deepest matching folder wins.
void setVolumeFreeSpaceForTesting(const std::string& folder, unsigned long long freeBytes);

// Test hook: removes every figure set with setVolumeFreeSpaceForTesting.
void clearVolumeSpaceForTesting() noexcept;

}  // namespace fyrne::platform
