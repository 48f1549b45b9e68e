#pragma once

#include <cstdint>

namespace qeth::cloud::model {

// Whether an entry of a package's file list is a file or a folder; registered with the names "F"
// and "D", the texts the cloud API sends.
enum class QvPackageFileType : std::uint32_t {
  kFile = 0,
  kDirectory = 1,
};

}  // namespace qeth::cloud::model
