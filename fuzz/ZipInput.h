#pragma once

// The fuzz input as a ZIP archive file: the bytes become a file of an in-memory file system,
// and a ZIP file system indexes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// What collectFiles found below a directory.
struct Listing {
  std::vector<fyrne::vfs::File> files;
  std::size_t directories = 0;  // below the one listed
  bool complete = true;         // false when a branch was deeper than the walk goes
};

// Every entry below `directory`, depth first, up to 64 levels.
inline void collectFiles(const fyrne::vfs::File& directory, Listing& listing, int depth = 0) {
  std::vector<fyrne::vfs::File> children;
  directory.getChildren(children);
  for (fyrne::vfs::File& child : children) {
    if (child.isDirectory()) {
      ++listing.directories;
      if (depth < 64) {
        collectFiles(child, listing, depth + 1);
      } else {
        listing.complete = false;
      }
    } else {
      listing.files.push_back(std::move(child));
    }
  }
}

// The files of every root of the archive.
inline Listing listArchive(fyrne::vfs::ZipFileSystem& zip) {
  Listing listing;
  for (const fyrne::Path& root : zip.getRoots()) {
    collectFiles(zip.getFile(root), listing);
  }
  return listing;
}

// The whole content of `file` when it reads completely within `limit` bytes; none when the read
// fails or the content is longer.
inline std::optional<std::vector<std::uint8_t>> contentWithin(const fyrne::vfs::File& file, std::size_t limit,
                                                              std::size_t chunk) {
  std::vector<std::uint8_t> content;
  bool withinLimit = true;
  const auto read = file.readContent(
      [&](std::span<const std::uint8_t> bytes) {
        withinLimit = content.size() + bytes.size() <= limit;
        if (withinLimit) {
          content.insert(content.end(), bytes.begin(), bytes.end());
        }
        return withinLimit;
      },
      chunk);
  return read && withinLimit ? std::optional<std::vector<std::uint8_t>>(std::move(content)) : std::nullopt;
}

}  // namespace fuzzing
