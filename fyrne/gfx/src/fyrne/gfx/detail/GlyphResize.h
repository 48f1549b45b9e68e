#pragma once

#include <cstdint>

namespace fyrne::gfx::detail {

// Scales a glyph image of premultiplied BGRA (4 channels) or coverage (1 channel) pixels into
// `target` (targetWidth x targetHeight, rows packed); false when it cannot.
bool resizeGlyphImage(const std::uint8_t* source, int width, int height, int pitch, std::uint8_t* target,
                      int targetWidth, int targetHeight, int channels);

}  // namespace fyrne::gfx::detail
