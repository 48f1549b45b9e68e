#pragma once

#include <memory>
#include <string_view>

#include "fyrne/vfs/fwd.h"

namespace fyrne::vfs {

// One open directory listing of a file system, owned by one FileIterator. It keeps its file
// system alive through a shared reference.
class FileIteratorAdapter {
public:
  virtual ~FileIteratorAdapter() = default;

  virtual FileSystem* getFileSystem() const = 0;
  virtual std::unique_ptr<FileIteratorAdapter> clone() const = 0;
  // Moves to the next entry; does nothing once the listing has ended.
  virtual void advance() = 0;
  // The current entry's name; empty when there is none.
  virtual std::string_view getName() const = 0;
  virtual bool isDirectory() const = 0;
  // The current entry's last write time in nanoseconds since 1970-01-01 UTC.
  virtual long long getLastWriteTime() const = 0;
  // True while there is a current entry.
  virtual bool isValid() const = 0;
};

}  // namespace fyrne::vfs
