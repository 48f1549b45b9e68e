#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace fyrne::vfs {

// The adapter of one path of the native file system. Status queries read the entry itself,
// not what a symbolic link points to, so links are reported as links and never as the
// directory or file behind them.
class NativeFileAdapter : public FileAdapter {
public:
  // A listing of one directory; clones share the enumeration, so advancing one advances all.
  class IteratorAdapter;

  // `nativePath` is the POSIX path (the Path's text without a drive prefix).
  NativeFileAdapter(std::shared_ptr<NativeFileSystem> owner, std::filesystem::path nativePath);

  // The POSIX path for a path the native file system owns: its text without a one-letter
  // drive prefix and its colon.
  static std::filesystem::path toNativePath(const Path& path);

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileAdapter> clone() const override;
  FileAttributes stat() const override;
  // All bits set when the size of a regular file cannot be read.
  unsigned long long getSize() const override;
  // 0 when the time cannot be read.
  long long getLastWriteTime() const override;
  bool setLastWriteTime(long long time) override;
  unsigned long long getFreeSpace() const override;
  unsigned long long getTotalSpace() const override;
  unsigned long long getUsableSpace() const override;
  std::optional<std::string_view> getNativePath() const override;
  Result<Nothing> createDirectories() override;
  Result<Nothing> createOwnerOnlyDirectories() override;
  // A target without prefix is copied by the system, refusing to overwrite; any other target
  // through streams.
  Result<Nothing> copyFile(File target) override;
  // Renames onto a native target; the system replaces an existing target file atomically.
  Result<Nothing> moveFile(File target) override;
  // A path that does not exist is success.
  Result<Nothing> remove() override;
  std::unique_ptr<std::istream> openInputStream() const override;
  std::unique_ptr<std::ostream> openOutputStream(bool append) override;
  // Opened with O_NOFOLLOW; none when the entry is a link, not a regular file or another
  // user's (checked on the opened file before anything is truncated).
  std::unique_ptr<std::ostream> openOwnerOnlyOutputStream(bool append) override;
  Result<Nothing> createOwnerOnlyFile() override;
  // The directory flag is the entry's own type: a link to a directory is not a directory.
  void forEachChild(const ChildCallback& callback) const override;
  // None when the directory cannot be opened; an empty directory gives an ended iterator.
  std::unique_ptr<FileIteratorAdapter> getChildIterator() const override;

  const std::filesystem::path& nativePath() const noexcept { return m_nativePath; }

private:
  std::filesystem::path m_nativePath;
  std::shared_ptr<NativeFileSystem> m_owner;
  mutable std::optional<std::string> m_nativePathText;
};

class NativeFileAdapter::IteratorAdapter : public FileIteratorAdapter {
public:
  // The enumeration and its current name, shared by an iterator and its clones.
  struct Enumeration {
    std::filesystem::directory_iterator entries;
    std::string name;
  };

  // Positions on the first entry of the already opened `entries`.
  IteratorAdapter(std::shared_ptr<NativeFileSystem> owner, std::filesystem::directory_iterator entries,
                  std::filesystem::path directory);

  FileSystem* getFileSystem() const override { return m_owner.get(); }
  std::unique_ptr<FileIteratorAdapter> clone() const override;
  void advance() override;
  std::string_view getName() const override { return m_enumeration->name; }
  bool isDirectory() const override;
  long long getLastWriteTime() const override;
  bool isValid() const override;

private:
  IteratorAdapter(std::shared_ptr<NativeFileSystem> owner, std::shared_ptr<Enumeration> enumeration,
                  std::filesystem::path directory);
  // Computes the current name; a failure ends the enumeration.
  void refresh();
  void end();

  std::shared_ptr<NativeFileSystem> m_owner;
  std::shared_ptr<Enumeration> m_enumeration;
  std::filesystem::path m_directory;
};

}  // namespace fyrne::vfs
