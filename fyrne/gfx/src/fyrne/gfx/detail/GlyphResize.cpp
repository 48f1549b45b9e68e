// stb_image_resize2 for the glyph atlas, its functions private to this file: the GUI's image
// decoding compiles its own copy.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize2.h>

#include "fyrne/gfx/detail/GlyphResize.h"

namespace fyrne::gfx::detail {

bool resizeGlyphImage(const std::uint8_t* source, int width, int height, int pitch, std::uint8_t* target,
                      int targetWidth, int targetHeight, int channels) {
  const stbir_pixel_layout layout = channels == 4 ? STBIR_BGRA_PM : STBIR_1CHANNEL;
  return stbir_resize_uint8_linear(source, width, height, pitch, target, targetWidth, targetHeight,
                                   targetWidth * channels, layout) != nullptr;
}

}  // namespace fyrne::gfx::detail
