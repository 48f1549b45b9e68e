#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace fyrne::gui::testing {

// The whole content of the file at `path` (empty when it cannot be read).
inline std::vector<std::uint8_t> readFileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fyrne::gui::testing
