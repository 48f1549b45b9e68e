#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "fyrne/Path.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace fyrne::vfs::test {

// A native folder mounted under a prefix: "res:/a/b" is the folder's file a/b, read through
// the native file system. Lets tests mount the same files as a folder and as an archive.
class FolderFileSystem : public FileSystem {
public:
  FolderFileSystem(std::string prefix, std::filesystem::path folder)
      : m_prefix(std::move(prefix)), m_folder(std::move(folder)) {}

  std::string_view getPrefix() const override { return m_prefix; }
  bool owns(const Path& path, bool mustExist) const override {
    return path.valid() && path.device() == m_prefix && (!mustExist || std::filesystem::exists(native(path)));
  }
  File getFile(const Path& path) override {
    return NativeFileSystem::instance()->getFile(Path(native(path).string()));
  }
  File getFile(Path&& path) override { return getFile(static_cast<const Path&>(path)); }

private:
  std::filesystem::path native(const Path& path) const {
    std::filesystem::path result = m_folder;
    for (std::string_view segment : path.segments()) {
      result /= segment;
    }
    return result;
  }

  std::string m_prefix;
  std::filesystem::path m_folder;
};

}  // namespace fyrne::vfs::test
