#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/vfs/FileSystem.h"

namespace spdlog {
class logger;
}

namespace fyrne::platform {
struct PrivateFolder;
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
  // path. The temporary folder is the user's own (platform::ownTemporaryFolder): the subfolder
  // "fyrne-<user id>" of the user's cache folder, else of the system's temporary folder, made
  // on first use and checked as getPrivateFolder checks it.
  Path getSystemPath(const Path& path, SystemPathKind kind) const override;
  // A folder for files that must not be trusted where others can write: `folder` itself when
  // only the user can write it, else its subfolder "fyrne-<user id>", made with mode 0700 and
  // used only when it is a directory of the user's, not a link. Fails (with the reason in plain
  // words, also logged) when there is no such folder or others can rename the way to it.
  Result<Path> getPrivateFolder(const Path& folder) const;
  // Why getPrivateFolder(folder) would fail, in the same words; empty when it would give a
  // folder. Makes, narrows and logs nothing.
  std::string privateFolderProblem(const Path& folder) const;
  // The single root "/".
  std::vector<Path> getRoots() const override;
  // A fresh name inside `directory` when that is an existing directory of this file system (so
  // that the finished file can be moved over its target in one step), else inside the
  // temporary folder, which is the user's private one.
  Result<File> getTempFile(const Path& directory) override;

  // The logger "vfs.native".
  const std::shared_ptr<spdlog::logger>& logger() const noexcept { return m_logger; }

private:
  NativeFileSystem();
  // The folder found for `folder`, or its problem logged and returned.
  Result<Path> checkedPrivateFolder(const Path& folder, const platform::PrivateFolder& found) const;

  std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace fyrne::vfs
