#pragma once

#include <cstdint>

namespace fyrne::gfx {

// Where lines sit against their anchor: starting at it, centred on it or ending at it.
enum class HorizontalAlign : std::int32_t { kLeft = 0, kCenter = 1, kRight = 2 };

}  // namespace fyrne::gfx
