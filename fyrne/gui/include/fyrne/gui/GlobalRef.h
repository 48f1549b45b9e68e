#pragma once

#include <cstdint>

namespace fyrne::gui {

// A prop value that stands for a document global: the 32-bit FNV-1a hash of the global's name
// (the StringId function). Reads through getProp resolve it in the registry's globals table.
struct GlobalRef {
  std::uint32_t id = 0;

  // Two references are the same value when they name the same global, so that a prop switched
  // from one global to another counts as changed.
  bool operator==(const GlobalRef&) const = default;
};

}  // namespace fyrne::gui
