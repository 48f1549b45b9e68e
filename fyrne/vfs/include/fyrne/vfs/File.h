#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/vfs/ContentSink.h"
#include "fyrne/vfs/FileAdapter.h"
#include "fyrne/vfs/FileAttributes.h"
#include "fyrne/vfs/FileIterator.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::vfs {

// Who may read and write a file that File::write creates.
enum class WriteAccess {
  kDefault,    // as the process's umask allows
  kOwnerOnly,  // the owner alone (mode 0600), also when an existing file is replaced
};

// One file or directory of any file system: its path (with its mount prefix) and the adapter
// its file system made for it. The attribute bits are read once and cached; only the
// operations that change the entry invalidate the cache, and two File values for one path keep
// independent caches. A File keeps its file system alive and is used by one thread at a time.
class File {
public:
  File(std::unique_ptr<FileAdapter> adapter, const Path& path);
  File(std::unique_ptr<FileAdapter> adapter, Path&& path);

  // The File of the null file system: it does not exist and refuses every change.
  static File invalid();

  File(const File& other);
  // A moved-from File may only be assigned to or destroyed.
  File(File&& other) noexcept = default;
  File& operator=(const File& other);
  File& operator=(File&& other) noexcept = default;
  ~File() = default;

  const Path& path() const noexcept { return m_path; }
  FileAdapter& adapter() const noexcept { return *m_adapter; }
  FileSystem* fileSystem() const { return m_adapter->getFileSystem(); }

  // The attribute bits, read on first use.
  const FileAttributes& attributes() const;
  // Reads the attribute bits again.
  void refreshAttributes();
  bool exists() const { return has(FileAttribute::kExists); }
  bool isFile() const { return has(FileAttribute::kFile); }
  bool isDirectory() const { return has(FileAttribute::kDirectory); }
  bool isReadable() const { return has(FileAttribute::kReadable); }
  bool isWritable() const { return has(FileAttribute::kWritable); }
  bool isExecutable() const { return has(FileAttribute::kExecutable); }
  bool isLink() const { return has(FileAttribute::kLink); }

  // Queries answered by the adapter each time (not cached). Times are nanoseconds since
  // 1970-01-01 UTC.
  unsigned long long size() const;
  long long lastWriteTime() const;
  bool setLastWriteTime(long long time);
  unsigned long long freeSpace() const;

  // The entry `name` below this one, from the same file system (the mount table is not asked).
  File child(std::string_view name) const;
  // Appends one File per entry of this readable, listable directory, in the file system's order.
  void getChildren(std::vector<File>& children) const;
  void getChildren(std::list<File>& children) const;
  // An iterator over all entries of this directory.
  FileIterator iterate() const;
  // An iterator over the entries whose names match one of the ";"-separated wildcard patterns
  // ("*" any run, "?" one character), compared case-sensitively.
  FileIterator iterate(std::string_view patterns) const;
  // Sort predicate of listings: directories first, then by path, ignoring case.
  static bool lessDirectoriesFirst(const File& a, const File& b);

  // Creates an empty file unless a file exists already (its content and mode are kept). With
  // kOwnerOnly a new file has mode 0600 from its creation on; a file system that cannot do that
  // refuses.
  Result<Nothing> createFile(WriteAccess access = WriteAccess::kDefault);
  // Creates the directory and its missing parents; an existing directory is success. With
  // kOwnerOnly each directory created gets mode 0700 before anything goes in; a file system
  // that cannot do that refuses.
  Result<Nothing> createDirectory(WriteAccess access = WriteAccess::kDefault);
  // Removes a writable regular file.
  Result<Nothing> remove();
  // Removes this directory and the directories below it; fails at the first entry that is
  // not a directory (links included), leaving what was removed so far removed.
  Result<Nothing> removeDirectory();
  // Copies this regular file onto `target`, replacing a writable target file.
  Result<Nothing> copyTo(File target);
  // Replaces the content safely: it is written to a temporary file beside this one, checked by
  // its size, and moved over this file in one step, so the old content stays until the new
  // one is complete. With kOwnerOnly the temporary file is created with mode 0600 before any
  // content goes in, and the file keeps that mode through the move, whatever the replaced
  // file allowed; a file system that cannot do that refuses the write.
  Result<Nothing> write(std::span<const std::uint8_t> content, WriteAccess access = WriteAccess::kDefault);
  // An output stream on the file, truncating unless `append`; callers test its state. With
  // kOwnerOnly the file is its owner's alone and, on the native file system, never reached
  // through a link: none for an entry that is not a regular file of the user's.
  std::unique_ptr<std::ostream> openOutputStream(bool append, WriteAccess access = WriteAccess::kDefault);

  // Hands the content to the sink in chunks of at most `chunkSize` bytes (0 counts as 1).
  Result<Nothing> readContent(const ContentSink& sink, std::size_t chunkSize) const;
  // The whole content as bytes in a string (no character-set conversion).
  Result<std::string> readContentAsString() const;
  Result<std::vector<std::uint8_t>> readContentAsBinary() const;

private:
  bool has(FileAttributes bit) const { return (attributes() & bit) != 0; }
  void invalidateAttributes() noexcept { m_attributesValid = false; }

  std::unique_ptr<FileAdapter> m_adapter;
  Path m_path;
  mutable FileAttributes m_attributes = 0;
  mutable bool m_attributesValid = false;
};

// Appends a File per entry of `file` (a readable, listable directory) to `children`; entries
// whose names do not form a valid path are skipped.
template <typename Container>
void getChildrenInternal(const File& file, FileAdapter& adapter, Container& children) {
  if (!file.isDirectory() || !file.isExecutable() || !file.isReadable()) {
    return;
  }
  FileSystem* fileSystem = adapter.getFileSystem();
  adapter.forEachChild([&](std::string_view name, bool) {
    Path childPath = file.path().append(name);
    if (childPath.valid()) {
      File child = fileSystem->getFile(std::move(childPath));
      if (child.path().valid()) {
        children.push_back(std::move(child));
      }
    }
  });
}

}  // namespace fyrne::vfs
