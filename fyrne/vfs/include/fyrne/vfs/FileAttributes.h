#pragma once

#include <cstdint>

namespace fyrne::vfs {

// The attribute bits of a file, as the adapters' stat reports them.
using FileAttributes = std::uint32_t;

// The bits of FileAttributes; each file system states when it sets which.
struct FileAttribute {
  static constexpr FileAttributes kReadable = 0x1;
  static constexpr FileAttributes kWritable = 0x2;
  // Executable; for a directory: its entries can be listed.
  static constexpr FileAttributes kExecutable = 0x4;
  static constexpr FileAttributes kExists = 0x8;
  static constexpr FileAttributes kHidden = 0x10;
  static constexpr FileAttributes kLink = 0x20;
  static constexpr FileAttributes kFile = 0x40;
  static constexpr FileAttributes kDirectory = 0x80;
  // The path is a root and nothing more ("/").
  static constexpr FileAttributes kRootOnly = 0x100;
  // Read over the network each time it is opened (an uncached file of the HTTP file system).
  static constexpr FileAttributes kRemote = 0x800;
};

}  // namespace fyrne::vfs
