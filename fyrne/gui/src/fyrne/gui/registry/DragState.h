#pragma once

#include <fyrne/Any.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

// Values that the participants of a drag share, on the dragged element while the drag runs;
// they reach it through the drag events' `data` (the dragged element). A few keys at most, so
// a list searched in order. Keys are StringId values.
struct DragState {
  std::vector<std::pair<std::uint32_t, Any>> values;

  // The value under the key; null when absent.
  const Any* find(std::uint32_t key) const {
    for (const auto& [at, value] : values) {
      if (at == key) {
        return &value;
      }
    }
    return nullptr;
  }
  void set(std::uint32_t key, Any value) {
    for (auto& [at, held] : values) {
      if (at == key) {
        held = std::move(value);
        return;
      }
    }
    values.emplace_back(key, std::move(value));
  }
};

}  // namespace fyrne::gui::detail
