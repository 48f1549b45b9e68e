#pragma once

#include <cstdint>

namespace fyrne::vfs {

// An order of file listings, kept for scripts and data; the scan itself keeps the order in
// which the file system lists a directory. Stored as a 32-bit value; values above 8 have no name.
enum class FileSortOrder : std::uint32_t {
  kUnordered = 0,
  kNameAscending = 1,
  kNameDescending = 2,
  kExtensionAscending = 3,
  kExtensionDescending = 4,
  kSizeAscending = 5,
  kSizeDescending = 6,
  kTimeAscending = 7,
  kTimeDescending = 8,
};

}  // namespace fyrne::vfs
