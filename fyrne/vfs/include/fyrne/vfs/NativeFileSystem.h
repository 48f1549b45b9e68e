#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "fyrne/vfs/FileSystem.h"

namespace spdlog {
class logger;
}

namespace fyrne::vfs {

// The operating system's file system. It serves every path without prefix or with a one-letter
// drive prefix; a drive letter is dropped, so "C:/x" is the POSIX path "/x". Instances hold no
// per-path state: the shared instance serves the mount table, and private instances may coexist.
// No operation takes a lock.
class NativeFileSystem : public FileSystem, public std::enable_shared_from_this<NativeFileSystem> {
public:
  // A new instance in a shared pointer.
  static std::shared_ptr<NativeFileSystem> create();
  // The process-wide instance, created on first use.
  static const std::shared_ptr<NativeFileSystem>& instance();
  // Whether paths longer than the classic 260-character limit may be used.
  static bool isLongPathsEnabled();

  ~NativeFileSystem() override;

  std::string_view getPrefix() const override { return {}; }
  // True for a path without prefix or with a one-letter prefix; with `mustExist` only when
  // the entry exists.
  bool owns(const Path& path, bool mustExist) const override;
  // The invalid File for a path this file system does not own.
  File getFile(const Path& path) override;
  File getFile(Path&& path) override;
  using FileSystem::getSystemPath;
  // `path` is not read. An unknown kind or a folder that cannot be determined gives an invalid
  // path.
  Path getSystemPath(const Path& path, SystemPathKind kind) const override;
  // The single root "/".
  std::vector<Path> getRoots() const override;
  // A fresh name inside `directory` when that is an existing directory of this file system (so
  // that the finished file can be moved over its target in one step), else inside the
  // temporary folder.
  Result<File> getTempFile(const Path& directory) override;

  // The logger "vfs.native".
  const std::shared_ptr<spdlog::logger>& logger() const noexcept { return m_logger; }

private:
  NativeFileSystem();

  std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace fyrne::vfs
