#pragma once

#include <cstdint>

namespace fyrne::gfx {

// A texture in the render back end's pool: 1 to the pool's capacity, 0 = none.
using TextureRef = std::uint32_t;

}  // namespace fyrne::gfx
