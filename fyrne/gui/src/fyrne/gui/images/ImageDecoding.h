#pragma once

#include <fyrne/gfx/Image.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace fyrne::gui::detail {

// The largest width or height of a decoded picture.
inline constexpr int kMaxImageSide = 8192;

// How the bytes of an image file are decoded, chosen by its extension; kNone decodes nothing.
enum class ImageCodec { kRaster, kSvg, kWebp, kNone };

// "svg" and "webp" (compared byte for byte) have their own decoders, "tif" none (there is no
// TIFF reader, whatever the bytes hold); every other extension is read as a raster file.
ImageCodec imageCodecFor(std::string_view extension) noexcept;

// Decodes the bytes into straight R, G, B, A pixels, rows top to bottom; an empty image when the
// data is broken, of an unknown kind, or has a side of 0 or above kMaxImageSide. The size is
// checked before any pixel buffer is allocated. SVG documents are drawn at their own size,
// truncated to whole pixels.
gfx::Image decodeImage(std::span<const std::uint8_t> bytes, ImageCodec codec);

// A copy of an RGBA image scaled down by one factor (aspect kept, filtered in sRGB) so that its
// longer side is `maxSide`; the image itself when it fits already.
gfx::Image fitImageToSide(const gfx::Image& image, int maxSide);

}  // namespace fyrne::gui::detail
