#include "fyrne/vfs/FileDetails.h"

#include <chrono>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

void refreshFileDetails(FileDetails& details, FileSystem& fileSystem) {
  // A path no mounted file system owns resolves to the invalid file, whose bits are all clear.
  const File file = fileSystem.getFile(details.path);
  details.attributes = file.attributes();
  const bool exists = (details.attributes & FileAttribute::kExists) != 0;
  const bool isFile = (details.attributes & FileAttribute::kFile) != 0;
  details.size = ByteSize(exists && isFile ? file.adapter().getSize() : 0ULL);
  if (exists) {
    details.lastWriteTime = TimePoint(std::chrono::nanoseconds(file.adapter().getLastWriteTime()));
  }
  details.lastRefreshTime = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

}  // namespace fyrne::vfs
