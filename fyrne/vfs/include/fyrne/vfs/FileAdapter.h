#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/vfs/ContentSink.h"
#include "fyrne/vfs/FileAttributes.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// The raw work for one path of one file system. Owned by exactly one File and never shared;
// it keeps its file system alive through a shared reference. The defaults are the answers of a
// file system that does not support an operation. Times are nanoseconds since 1970-01-01 UTC.
class FileAdapter {
public:
  // Receives a child's name and whether it is a directory.
  using ChildCallback = std::function<void(std::string_view name, bool isDirectory)>;

  virtual ~FileAdapter() = default;

  // The owning file system.
  virtual FileSystem* getFileSystem() const = 0;
  // A copy for the same path and file system.
  virtual std::unique_ptr<FileAdapter> clone() const = 0;

  virtual FileAttributes stat() const { return 0; }
  // The size of a regular file in bytes; 0 for anything else.
  virtual unsigned long long getSize() const { return 0; }
  virtual long long getLastWriteTime() const { return 0; }
  // True when the time was set.
  virtual bool setLastWriteTime(long long time) {
    static_cast<void>(time);
    return false;
  }
  // Free, total and caller-usable bytes of the volume that holds the path.
  virtual unsigned long long getFreeSpace() const { return 0; }
  virtual unsigned long long getTotalSpace() const { return 0; }
  virtual unsigned long long getUsableSpace() const { return 0; }
  // The path as the underlying system knows it (a native path, a URL).
  virtual std::optional<std::string_view> getNativePath() const { return std::nullopt; }

  // Creates the directory and its missing parents.
  virtual Result<Nothing> createDirectories();
  // The same, each directory it creates readable, writable and listable by its owner alone
  // (mode 0700) from the start; directories that exist keep their mode. The default answers
  // "Not supported".
  virtual Result<Nothing> createOwnerOnlyDirectories();
  // Copies the content onto `target`, which does not exist at this point.
  virtual Result<Nothing> copyFile(File target);
  // Moves this file onto `target` in one step, replacing a target file that exists; the safe
  // write relies on it so that the target never goes missing.
  virtual Result<Nothing> moveFile(File target);
  // Hands the whole content to the sink in chunks of at most `chunkSize` bytes. This common
  // implementation reads through openInputStream and fails with "Canceled" when the sink stops.
  virtual Result<Nothing> readContent(const ContentSink& sink, std::size_t chunkSize) const;
  // Removes the file or the empty directory.
  virtual Result<Nothing> remove();
  // A binary input stream; callers test its state.
  virtual std::unique_ptr<std::istream> openInputStream() const;
  // A binary output stream, truncating unless `append`; callers test its state.
  virtual std::unique_ptr<std::ostream> openOutputStream(bool append);
  // The same on a file for its owner alone (mode 0600, also an existing file it opens). The
  // native file system never opens it through a link and gives none for an entry that is not
  // a regular file of the user's; the default, for file systems without users or links, is
  // openOutputStream.
  virtual std::unique_ptr<std::ostream> openOwnerOnlyOutputStream(bool append);
  // Creates the file empty and readable and writable by its owner alone; fails when anything
  // exists at the path. The default answers "Not supported".
  virtual Result<Nothing> createOwnerOnlyFile();
  // Calls `callback` once per entry of this directory.
  virtual void forEachChild(const ChildCallback& callback) const { static_cast<void>(callback); }
  // An iterator over the entries of this directory, or none.
  virtual std::unique_ptr<FileIteratorAdapter> getChildIterator() const;
};

}  // namespace fyrne::vfs
