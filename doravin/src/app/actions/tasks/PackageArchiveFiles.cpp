#include "app/actions/tasks/PackageArchiveFiles.h"

#include <fmt/format.h>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

fyrne::Path makeArchiveValidatorPath(const fyrne::Path& archive) {
  return archive.getSibling(fmt::format(".{}.validator", archive.fileName()));
}

void discardPackageArchive(const fyrne::Path& archive) {
  const auto& files = fyrne::vfs::NativeFileSystem::instance();
  for (const fyrne::Path& path : {archive, makeArchiveValidatorPath(archive)}) {
    if (!path.valid()) {
      continue;
    }
    if (fyrne::vfs::File file = files->getFile(path); file.exists() && file.isFile()) {
      static_cast<void>(file.remove());
    }
  }
}

}  // namespace qeth::app::actions
