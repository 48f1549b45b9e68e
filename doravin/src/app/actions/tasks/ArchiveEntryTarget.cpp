/*
 * Strips the root folder and rebases the rest: root `a`, entry `a/b.txt` and destination `/d` give
 * `/d/b.txt`.
 */
#include "app/actions/tasks/ArchiveEntryTarget.h"

namespace qeth::app::actions {

fyrne::Path archiveEntryTarget(const fyrne::Path& destination, const fyrne::Path& rootPath,
                               const fyrne::Path& entryPath, fyrne::Path& relative) {
  relative = entryPath.relativeTo(rootPath);
  return destination.resolve(relative);
}

}  // namespace qeth::app::actions
