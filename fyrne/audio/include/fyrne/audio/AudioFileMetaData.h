#pragma once

#include <optional>
#include <string>

namespace fyrne::audio {

// The descriptive metadata of one audio file. An empty text is a value and differs from an
// absent one.
struct AudioFileMetaData {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::optional<std::string> subCategory;
  std::optional<std::string> library;
  std::optional<std::string> vendor;
  std::optional<std::string> comment;

  friend bool operator==(const AudioFileMetaData&, const AudioFileMetaData&) = default;
};

}  // namespace fyrne::audio
