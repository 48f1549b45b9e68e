#pragma once

#include <string>

namespace fyrne::core {

// The whole text of a file, as the text file formats load it into a resource entity.
struct TextData {
  std::string content;  // UTF-8
};

}  // namespace fyrne::core
