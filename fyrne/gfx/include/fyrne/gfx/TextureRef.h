#pragma once

#include <cstdint>

namespace fyrne::gfx {

// A texture in the render back end's pool: 1 to the pool's capacity, 0 = none. A type of its own,
// so its type record and a resource's texture component differ from a plain 32-bit number.
struct TextureRef {
  std::uint32_t value = 0;

  bool operator==(const TextureRef&) const = default;
};

}  // namespace fyrne::gfx
