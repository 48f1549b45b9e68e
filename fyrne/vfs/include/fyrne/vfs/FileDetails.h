#pragma once

#include <string_view>

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/vfs/FileAttributes.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// What the file system reported about the file at `path`; a component of scanned entries,
// keyed by `path` under its parent entity.
struct FileDetails {
  Path path;
  FileAttributes attributes = 0;
  // Bytes of a regular file, all bits set when unreadable; 0 for anything else.
  ByteSize size;
  TimePoint lastWriteTime{};
  TimePoint lastRefreshTime{};

  // The last segment of path; a view into path, valid while this record is unchanged.
  std::string_view name() const noexcept { return path.fileName(); }
  // The last segment's text after its last "."; a view into path like name().
  std::string_view extension() const noexcept { return path.fileExtension(); }

  bool exists() const noexcept { return has(FileAttribute::kExists); }
  bool isFile() const noexcept { return has(FileAttribute::kFile); }
  bool isDirectory() const noexcept { return has(FileAttribute::kDirectory); }
  bool isReadable() const noexcept { return has(FileAttribute::kReadable); }
  bool isWritable() const noexcept { return has(FileAttribute::kWritable); }
  bool isExecutable() const noexcept { return has(FileAttribute::kExecutable); }
  bool isLink() const noexcept { return has(FileAttribute::kLink); }

private:
  bool has(FileAttributes bit) const noexcept { return (attributes & bit) != 0; }
};

// Fills attributes, size, lastWriteTime and lastRefreshTime from the file at the record's path
// as `fileSystem` resolves it. A file that does not exist keeps its previous lastWriteTime.
void refreshFileDetails(FileDetails& details, FileSystem& fileSystem);

}  // namespace fyrne::vfs
