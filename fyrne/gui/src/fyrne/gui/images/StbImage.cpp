// stb_image and stb_image_resize2, compiled once for the image file format. Only the readers the
// format lists are built, and stb refuses a header above the decoders' side limit by itself
// (besides the decoders' own check of the header's size before decoding).
#include "images/ImageDecoding.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_PSD
#define STBI_ONLY_PIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNM
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

// The resizer's SIMD sRGB encoder indexes its table through a pointer placed before the table's
// start, which is undefined behaviour (the fuzz target's sanitizer reports it); the scalar
// encoder looks the same values up in bounds. Resizing runs only for pictures above the largest
// texture.
#define STBIR_NO_SIMD
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize2.h>

static_assert(STBI_MAX_DIMENSIONS == fyrne::gui::detail::kMaxImageSide);
