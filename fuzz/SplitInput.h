#pragma once

// Two texts from one input: before and after its first newline (the second is empty without
// one).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace fuzzing {

inline std::pair<std::string_view, std::string_view> splitInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = whole.find('\n');
  if (newline == std::string_view::npos) {
    return {whole, {}};
  }
  return {whole.substr(0, newline), whole.substr(newline + 1)};
}

}  // namespace fuzzing
