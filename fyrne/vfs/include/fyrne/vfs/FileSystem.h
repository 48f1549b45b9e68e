#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// The well-known folders that getSystemPath names.
enum class SystemPathKind : std::uint8_t {
  kCurrentDirectory = 0,
  kTempDirectory = 1,
  kExecutable = 2,  // the executable file itself, not its folder
  kUserProfile = 3,
  kLocalAppData = 4,
  kDocuments = 5,
};

// One file system: native folders, an archive, memory, the web, or the mount table over them.
// Always owned by a std::shared_ptr; file systems that hand out adapters derive from
// std::enable_shared_from_this, since every adapter keeps its file system alive.
class FileSystem {
public:
  virtual ~FileSystem() = default;

  // Whether the file system can serve requests now.
  virtual bool isAvailable() const { return true; }
  // The mount name: the prefix of the paths served ("res", "https"; empty for native paths).
  virtual std::string_view getPrefix() const = 0;
  // Whether this file system serves `path`; with `mustExist` only when the entry exists too.
  virtual bool owns(const Path& path, bool mustExist) const = 0;
  // The File for `path`; never fails: a path not served gives a File that does not exist.
  virtual File getFile(const Path& path) = 0;
  virtual File getFile(Path&& path) = 0;
  // A well-known folder; `path` only selects the file system in the mount table.
  virtual Path getSystemPath(const Path& path, SystemPathKind kind) const;
  // The top-level paths of the file system.
  virtual std::vector<Path> getRoots() const { return {}; }
  // A fresh File for the safe write of a file in `directory`: it does not exist yet, no other
  // caller receives the same name, and it can be written and then moved onto the target. The
  // file system does not create it.
  virtual Result<File> getTempFile(const Path& directory);

  // getSystemPath with an empty path.
  Path getSystemPath(SystemPathKind kind) const { return getSystemPath(Path(), kind); }
};

}  // namespace fyrne::vfs
