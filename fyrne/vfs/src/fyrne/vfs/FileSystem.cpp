/*
 * Holds the defaults for file systems without system paths or temporary files; the "Not supported"
 * from getTempFile makes File::write fail on them.
 */
#include "fyrne/vfs/FileSystem.h"

#include "fyrne/vfs/File.h"

namespace fyrne::vfs {

Path FileSystem::getSystemPath(const Path& path, SystemPathKind kind) const {
  static_cast<void>(path);
  static_cast<void>(kind);
  return Path();
}

Result<File> FileSystem::getTempFile(const Path& directory) {
  static_cast<void>(directory);
  return Error("Not supported");
}

}  // namespace fyrne::vfs
