#include "app/SettingsFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fyrne/Path.h"

namespace qeth::app {
namespace {

// Deeper folders than the application makes are left as they are; each level holds one
// descriptor while the walk is below it.
constexpr int kMaxDepth = 16;

// Narrows the open folder `folder` (described by `status`) when it is the owner's, then its
// entries. Works on descriptors and names relative to them, so an entry swapped for a link
// meanwhile is never followed.
void narrowFolder(int folder, const struct stat& status, uid_t owner, int depth) {
  if (status.st_uid != owner || !S_ISDIR(status.st_mode)) {
    return;
  }
  if ((status.st_mode & 077) != 0 && ::fchmod(folder, status.st_mode & 0700) != 0) {
    return;
  }
  if (depth >= kMaxDepth) {
    return;
  }
  // The listing owns a descriptor of its own, so that `folder` stays the caller's.
  const int listed = ::dup(folder);
  if (listed < 0) {
    return;
  }
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") {
      continue;
    }
    struct stat child {};
    if (::fstatat(folder, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0 || child.st_uid != owner) {
      continue;
    }
    if (S_ISREG(child.st_mode)) {
      if ((child.st_mode & 077) != 0) {
        (void)::fchmodat(folder, entry->d_name, child.st_mode & 0600, AT_SYMLINK_NOFOLLOW);
      }
    } else if (S_ISDIR(child.st_mode)) {
      const int opened = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (opened < 0) {
        continue;
      }
      struct stat reopened {};
      if (::fstat(opened, &reopened) == 0) {
        narrowFolder(opened, reopened, owner, depth + 1);
      }
      ::close(opened);
    }
  }
  ::closedir(listing);
}

}  // namespace

void narrowSettingsFolder(const fyrne::Path& folder) {
  if (!folder.valid()) {
    return;
  }
  const std::string native(folder.text());
  const int opened = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) {
    return;
  }
  struct stat status {};
  if (::fstat(opened, &status) == 0) {
    narrowFolder(opened, status, ::geteuid(), 0);
  }
  ::close(opened);
}

}  // namespace qeth::app
