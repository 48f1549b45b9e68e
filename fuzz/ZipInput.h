#pragma once

// The fuzz input as a ZIP archive file: the bytes become a file of an in-memory file system,
// and a ZIP file system indexes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fyrne/Path.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/ZipFileSystem.h"

namespace fuzzing {

inline std::shared_ptr<fyrne::vfs::ZipFileSystem> indexArchive(const std::uint8_t* data, std::size_t size) {
  auto memory = fyrne::vfs::EmbeddedFileSystem::makeShared(std::make_unique<fyrne::vfs::EmbeddedFileSystem>("mem"));
  memory->addFile(fyrne::Path("archive.zip"), data, size);
  return fyrne::vfs::ZipFileSystem::create("arc", memory->getFile(fyrne::Path("archive.zip")));
}

// Every entry below `directory`, depth first.
inline void collectFiles(const fyrne::vfs::File& directory, std::vector<fyrne::vfs::File>& files, int depth = 0) {
  std::vector<fyrne::vfs::File> children;
  directory.getChildren(children);
  for (fyrne::vfs::File& child : children) {
    if (child.isDirectory()) {
      if (depth < 64) {
        collectFiles(child, files, depth + 1);
      }
    } else {
      files.push_back(std::move(child));
    }
  }
}

}  // namespace fuzzing
