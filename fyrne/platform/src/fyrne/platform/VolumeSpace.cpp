#include "fyrne/platform/VolumeSpace.h"

#include <sys/statvfs.h>

namespace fyrne::platform {

VolumeSpace volumeSpace(const std::string& path) noexcept {
  struct statvfs figures {};
  if (path.empty() || statvfs(path.c_str(), &figures) != 0) {
    return {};
  }
  const unsigned long long unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
  return {static_cast<unsigned long long>(figures.f_bfree) * unit,
          static_cast<unsigned long long>(figures.f_blocks) * unit,
          static_cast<unsigned long long>(figures.f_bavail) * unit};
}

}  // namespace fyrne::platform
