/*
 * Climbs from the parent of `path` towards `base` and stops at the first link. With base `/a` and
 * path `/a/b/c/f` it tests `/a/b/c`, then `/a/b`; whether `f` itself is a link is not tested.
 */
#include "app/actions/tasks/LinkFreePath.h"

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

bool isReachedWithoutLinks(const fyrne::Path& base, const fyrne::Path& path) {
  if (!path.valid() || !path.isChildOf(base)) {
    return false;
  }
  const auto& files = fyrne::vfs::NativeFileSystem::instance();
  for (fyrne::Path folder = path.parent(); folder.isChildOf(base); folder = folder.parent()) {
    if (files->getFile(folder).isLink()) {
      return false;
    }
  }
  return true;
}

}  // namespace qeth::app::actions
