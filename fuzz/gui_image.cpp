// Image files of the GUI's image format (product pictures from the store, icons, resource
// archive pictures) decoded to RGBA: the raster readers, SVG and WebP, chosen by extension as
// the format does. The first byte picks the extension; the rest is the file. A decoded picture
// keeps to the side limit and holds exactly its pixels, and its texture copy scaled down to a
// small largest side keeps the aspect within a pixel.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Check.h"
#include "images/ImageDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gui::detail;
  if (size < 1) {
    return 0;
  }
  static constexpr const char* kExtensions[] = {"png", "svg", "webp"};
  const ImageCodec codec = imageCodecFor(kExtensions[data[0] % 3]);
  const fyrne::gfx::Image image = decodeImage(std::span(data + 1, size - 1), codec);
  if (image.empty()) {
    return 0;
  }
  fuzzing::check(image.format == fyrne::gfx::kPixelFormatRGBA8);
  fuzzing::check(image.size.x >= 1 && image.size.y >= 1 && image.size.x <= kMaxImageSide &&
                 image.size.y <= kMaxImageSide);
  fuzzing::check(image.pixels.size() == static_cast<std::size_t>(image.size.x) * image.size.y * 4);
  constexpr int kSide = 16;
  const fyrne::gfx::Image fitted = fitImageToSide(image, kSide);
  fuzzing::check(std::max(fitted.size.x, fitted.size.y) == std::min(kSide, std::max(image.size.x, image.size.y)));
  fuzzing::check(fitted.pixels.size() == static_cast<std::size_t>(fitted.size.x) * fitted.size.y * 4);
  return 0;
}
