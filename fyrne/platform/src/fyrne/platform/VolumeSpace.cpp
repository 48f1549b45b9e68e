/*
 * Reports the space of the volume that holds a path, taken from statvfs, and lets tests replace
 * the free figures for a folder and everything below it. The replacements sit in one process-wide
 * map behind a mutex. They are keyed by normalized folder text, so setting and lookup must both go
 * through the same normalization.
 */
#include "fyrne/platform/VolumeSpace.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "fyrne/platform/Mutex.h"

namespace fyrne::platform {
namespace {

struct Overrides {
  Mutex mutex{LockRank::kLeaf, "VolumeSpace overrides"};
  std::map<std::string, unsigned long long> freeByFolder;  // lexically normal folder → free bytes
};

Overrides& overrides() {
  // Built on first use, which C++ makes thread-safe, so no order of static initialization matters.
  static Overrides instance;
  return instance;
}

std::string normalFolder(const std::string& path) {
  // Works on the text alone, so links are not resolved. lexically_normal keeps a trailing slash,
  // which the loop drops: "/data/./x/" becomes "/data/x". The size check leaves the root as "/".
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();
  }
  return normal;
}

// The free figure set for the deepest folder holding `path`, if any.
std::optional<unsigned long long> overriddenFree(const std::string& path) {
  Overrides& state = overrides();
  const std::lock_guard lock(state.mutex);
  if (state.freeByFolder.empty()) {
    return std::nullopt;
  }
  std::string folder = normalFolder(path);
  // Climbs one folder at a time, so the deepest match wins: "/a/b/c" is looked up first, then
  // "/a/b", "/a" and "/". A relative path ends at its first component.
  while (true) {
    if (const auto found = state.freeByFolder.find(folder); found != state.freeByFolder.end()) {
      return found->second;
    }
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || folder == "/") {
      return std::nullopt;
    }
    // With the slash at position 0, substr would give an empty string and the root would not be
    // looked up.
    folder = slash == 0 ? "/" : folder.substr(0, slash);
  }
}

}  // namespace

VolumeSpace volumeSpace(const std::string& path) noexcept {
  struct statvfs figures {};
  // The real query comes first, so a replaced figure has no effect on a path that statvfs cannot
  // answer for.
  if (path.empty() || statvfs(path.c_str(), &figures) != 0) {
    return {};
  }
  // The block counts are in units of f_frsize; f_bsize stands in where that is reported as 0.
  const unsigned long long unit = figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize;
  VolumeSpace space{static_cast<unsigned long long>(figures.f_bfree) * unit,
                    static_cast<unsigned long long>(figures.f_blocks) * unit,
                    static_cast<unsigned long long>(figures.f_bavail) * unit};
  // The lookup allocates and locks, both of which may throw, and an exception leaving this
  // noexcept function would end the process.
  try {
    if (const auto free = overriddenFree(path)) {
      // Only the free figures are replaced. The size from f_blocks stays real, so a test can set
      // more free bytes than the volume has.
      space.free = *free;
      space.usable = *free;
    }
  } catch (...) {
    // A hook that cannot be consulted leaves the real figures.
  }
  return space;
}

void setVolumeFreeSpaceForTesting(const std::string& folder, unsigned long long freeBytes) {
  Overrides& state = overrides();
  const std::lock_guard lock(state.mutex);
  state.freeByFolder[normalFolder(folder)] = freeBytes;
}

void clearVolumeSpaceForTesting() noexcept {
  Overrides& state = overrides();
  const std::lock_guard lock(state.mutex);
  state.freeByFolder.clear();
}

}  // namespace fyrne::platform
