#pragma once

#include <cstdint>

namespace fyrne::gfx {

// One of a render context's eight layers, ids 1 to 8; 1 is the window's image, 0 is none.
struct LayerRef {
  static constexpr std::uint32_t kCount = 8;

  std::uint32_t id = 0;

  constexpr bool isValid() const noexcept { return id >= 1 && id <= kCount; }

  friend bool operator==(const LayerRef&, const LayerRef&) = default;
};

}  // namespace fyrne::gfx
