#pragma once

#include "fyrne/Path.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace fyrne::vfs::test {

// The file at `path` of the operating system's file system.
inline File nativeFile(const Path& path) { return NativeFileSystem::instance()->getFile(path); }

}  // namespace fyrne::vfs::test
