/*
 * Turns the bytes of an image file into RGBA pixels and shrinks pictures that are too large for a
 * given side. imageCodecFor picks the codec from the extension, decodeImage hands the bytes to the
 * matching decoder, and fitImageToSide can then scale the result. Each decoder learns the
 * picture's size and checks it before allocating its output, and reports failure as an empty image
 * rather than an error.
 */
#include "images/ImageDecoding.h"

#include <fyrne/Assert.h>
#include <fyrne/gfx/PictureRaster.h>
#include <fyrne/gfx/SvgPicture.h>

#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include <stb_image.h>
#include <stb_image_resize2.h>

namespace fyrne::gui::detail {
namespace {

// Takes long long so that int sizes of either sign compare without narrowing; both limits are
// inclusive.
bool sideFits(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

gfx::Image emptyRgba(int width, int height) {
  gfx::Image image;
  image.format = gfx::kPixelFormatRGBA8;
  image.resize({width, height});
  return image;
}

gfx::Image decodeRaster(std::span<const std::uint8_t> bytes) {
  // stb takes the length as an int, so a larger buffer would be cut short or turn negative in the
  // cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return {};
  }
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header's size first: a few bytes can declare a picture of many gigabytes.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0 || !sideFits(width, height)) {
    return {};
  }
  // 16-bit sources come back reduced to 8 bits per channel.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    return {};
  }
  gfx::Image image;
  // The load writes width and height again, so the size that shapes the copy is checked once more.
  // On failure the image stays empty and the pixels are still freed below.
  if (sideFits(width, height)) {
    image = emptyRgba(width, height);
    // Four channels were requested, so stb's buffer holds width * height * 4 bytes in tightly
    // packed rows, whatever the file's own channel count.
    std::memcpy(image.data, pixels, image.pixels.size());
  }
  stbi_image_free(pixels);
  return image;
}

gfx::Image decodeSvg(std::span<const std::uint8_t> bytes) {
  auto picture = gfx::SvgPicture::load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!picture) {
    return {};
  }
  const gfx::Vector2<float> size = picture->size();
  if (!std::isfinite(size.x) || !std::isfinite(size.y)) {
    return {};
  }
  // Truncated toward zero; the limit is checked on the float so a huge size cannot overflow.
  const double width = std::trunc(static_cast<double>(size.x));
  const double height = std::trunc(static_cast<double>(size.y));
  // Since the sides are truncated first, 0.9 becomes 0 and is refused, while 8192.9 becomes 8192
  // and passes.
  if (!(width >= 1.0 && height >= 1.0 && width <= kMaxImageSide && height <= kMaxImageSide)) {
    return {};
  }
  gfx::Image image = emptyRgba(static_cast<int>(width), static_cast<int>(height));
  if (!gfx::drawPictures(std::span(&*picture, 1), {1.0f, 1.0f}, image)) {
    return {};
  }
  return image;
}

gfx::Image decodeWebp(std::span<const std::uint8_t> bytes) {
  int width = 0;
  int height = 0;
  if (WebPGetInfo(bytes.data(), bytes.size(), &width, &height) == 0 || !sideFits(width, height)) {
    return {};
  }
  // The decoder writes straight into this buffer, so it must have its full size beforehand; the
  // row stride passed below is width * 4 bytes.
  gfx::Image image = emptyRgba(width, height);
  // An animated file is refused by the decoder.
  if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.data, image.pixels.size(), width * 4) == nullptr) {
    return {};
  }
  return image;
}

}  // namespace

// Expects the extension without its dot and in lower case: "SVG" or ".svg" would fall through to
// the raster reader.
ImageCodec imageCodecFor(std::string_view extension) noexcept {
  if (extension == "svg") {
    return ImageCodec::kSvg;
  }
  if (extension == "webp") {
    return ImageCodec::kWebp;
  }
  if (extension == "tif") {
    return ImageCodec::kNone;
  }
  return ImageCodec::kRaster;
}

gfx::Image decodeImage(std::span<const std::uint8_t> bytes, ImageCodec codec) {
  switch (codec) {
    case ImageCodec::kSvg:
      return decodeSvg(bytes);
    case ImageCodec::kWebp:
      return decodeWebp(bytes);
    case ImageCodec::kNone:
      return {};
    case ImageCodec::kRaster:
      break;
  }
  return decodeRaster(bytes);
}

// The format is a precondition because the resizer is told to read four 8-bit channels per pixel.
gfx::Image fitImageToSide(const gfx::Image& image, int maxSide) {
  FYRNE_ASSERT(image.format == gfx::kPixelFormatRGBA8 && maxSide > 0,
               "image.format == gfx::kPixelFormatRGBA8 && maxSide > 0");
  const int longer = std::max(image.size.x, image.size.y);
  if (longer <= maxSide) {
    return image;
  }
  // For 4000x1000 and a maxSide of 2048 the factor is 0.512, giving 2048x512.
  const double factor = static_cast<double>(maxSide) / static_cast<double>(longer);
  const auto scaled = [factor](int side) {
    // The lower bound keeps very thin pictures alive: 5000x1 shrunk to 2048 would round its height
    // to 0.
    return std::clamp(static_cast<int>(std::lround(static_cast<double>(side) * factor)), 1, kMaxImageSide);
  };
  gfx::Image copy = emptyRgba(scaled(image.size.x), scaled(image.size.y));
  // A stride of 0 tells the resizer that rows are tightly packed, in the source and in the copy.
  stbir_resize_uint8_srgb(image.data, image.size.x, image.size.y, 0, copy.data, copy.size.x, copy.size.y, 0,
                          STBIR_RGBA);
  return copy;
}

}  // namespace fyrne::gui::detail
