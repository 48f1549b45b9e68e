#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

// The mount table: file systems filed under their prefixes, itself a FileSystem that hands each
// request to the one serving the request's path. A path with a prefix of two or more characters
// ("res:/app.fgui") goes to the mount of that name; a path without prefix or with a drive
// letter goes to the mount under the empty name (the native file system); anything else goes to
// the first mount, in ascending name order, that claims it, and failing that to the null file
// system. Safe to share between threads: one lock guards mounting and resolution, and the
// operation itself runs on the resolved file system outside it.
class VirtualFileSystem : public FileSystem {
public:
  VirtualFileSystem();
  ~VirtualFileSystem() override;
  VirtualFileSystem(const VirtualFileSystem&) = delete;
  VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;

  // Files `fileSystem` under its getPrefix, replacing a file system mounted under that name
  // (which lives on while others refer to it). There is no unmounting.
  void mount(std::shared_ptr<FileSystem> fileSystem);

  std::string_view getPrefix() const override { return {}; }
  bool owns(const Path& path, bool mustExist) const override;
  File getFile(const Path& path) override;
  File getFile(Path&& path) override;
  using FileSystem::getSystemPath;
  Path getSystemPath(const Path& path, SystemPathKind kind) const override;
  // The roots of every mount, in ascending order of the mount names.
  std::vector<Path> getRoots() const override;
  // Always asks the mount under the empty name (the native file system), whatever the prefix.
  Result<File> getTempFile(const Path& directory) override;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::vfs
