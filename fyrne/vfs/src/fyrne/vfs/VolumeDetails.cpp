#include "fyrne/vfs/VolumeDetails.h"

#include <chrono>
#include <optional>
#include <string>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

void refreshVolumeDetails(VolumeDetails& details, FileSystem& fileSystem) {
  File file = fileSystem.getFile(details.path);
  if ((file.attributes() & FileAttribute::kFile) != 0) {
    // A file is measured through its folder, resolved by the file system that owns the file.
    FileSystem* owner = file.fileSystem();
    file = owner != nullptr ? owner->getFile(file.path().getParent()) : File::invalid();
  }
  const FileAttributes bits = file.attributes();
  if ((bits & FileAttribute::kDirectory) != 0 && (bits & FileAttribute::kExists) != 0) {
    const FileAdapter& adapter = file.adapter();
    details.freeSpace = ByteSize(adapter.getFreeSpace());
    details.totalSpace = ByteSize(adapter.getTotalSpace());
    details.usableSpace = ByteSize(adapter.getUsableSpace());
    const std::optional<std::string_view> native = adapter.getNativePath();
    details.name = std::string(native ? *native : file.path().fileName());
    if (details.name.empty()) {
      details.name = file.path().valid() ? std::string(file.path().root()) : std::string();
    }
  } else {
    details.freeSpace = ByteSize(0ULL);
    details.totalSpace = ByteSize(0ULL);
    details.usableSpace = ByteSize(0ULL);
  }
  details.lastRefreshTime = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

}  // namespace fyrne::vfs
