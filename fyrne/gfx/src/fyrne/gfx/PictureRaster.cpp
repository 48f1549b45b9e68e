/*
 * Draws SVG pictures in order, one over another, into an RGBA image through cairo functions taken
 * from a library table. Cairo writes straight into the image's own memory, so the pixels must stay
 * in place until the surface is destroyed. Only after that, and only on success, are they
 * converted to straight alpha.
 */
#include "fyrne/gfx/PictureRaster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fyrne/Assert.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/SvgPicture.h"
#include "fyrne/gfx/detail/RsvgLibrary.h"

namespace fyrne::gfx {
namespace {

// cairo's premultiplied ARGB, one 32-bit word in native byte order per pixel, converted in place
// to bytes R, G, B, A with straight alpha.
void toStraightRgba(Image& image) {
  std::uint8_t* bytes = image.data;
  std::uint8_t* const end = image.data + image.pixels.size();
  for (; bytes != end; bytes += 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    const std::uint32_t alpha = value >> 24;
    // Fully transparent pixels carry no colour to recover, and dividing by their alpha would be a
    // division by zero.
    if (alpha == 0) {
      std::memset(bytes, 0, 4);
      continue;
    }
    const auto straight = [alpha](std::uint32_t premultiplied) {
      // Adding half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
      // The cap stops a colour greater than its alpha from wrapping in the byte.
      return static_cast<std::uint8_t>(std::min<std::uint32_t>((premultiplied * 255 + alpha / 2) / alpha, 255));
    };
    bytes[0] = straight((value >> 16) & 0xFF);
    bytes[1] = straight((value >> 8) & 0xFF);
    bytes[2] = straight(value & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(alpha);
  }
}

}  // namespace

Result<Nothing> drawPictures(std::span<const SvgPicture> pictures, Vector2<float> scale, Image& image) {
  FYRNE_ASSERT(image.format == kPixelFormatRGBA8, "image.format == kPixelFormatRGBA8");
  if (image.empty()) {
    return Error("Image has no pixels to draw into");
  }
  // Cairo blends over what the buffer holds, so old pixels would show through. Clearing before the
  // library lookup also leaves a blank image when that fails.
  std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{0});
  const Result<const detail::RsvgLibrary*> library = detail::rsvgLibrary();
  if (!library) {
    return library.error();
  }
  const detail::RsvgLibrary& cairo = **library;
  cairo_surface_t* surface = cairo.imageSurfaceCreateForData(image.data, CAIRO_FORMAT_ARGB32, image.size.x,
                                                                 image.size.y, image.size.x * 4);
  if (cairo.surfaceStatus(surface) != CAIRO_STATUS_SUCCESS) {
    cairo.surfaceDestroy(surface);
    return Error("Failed to create a raster surface");
  }
  cairo_t* cr = cairo.create(surface);
  cairo.scale(cr, static_cast<double>(scale.x), static_cast<double>(scale.y));
  Result<Nothing> drawn;
  for (const SvgPicture& picture : pictures) {
    // A failed picture does not stop the later ones; the first error is the one returned.
    if (auto result = picture.draw(cr); !result && drawn) {
      drawn = result;
    }
  }
  // A cairo context keeps its first error, so one check after the loop covers the scale call and
  // the drawing.
  if (drawn && cairo.status(cr) != CAIRO_STATUS_SUCCESS) {
    drawn = Error(std::string(cairo.statusToString(cairo.status(cr))));
  }
  cairo.destroy(cr);
  cairo.surfaceFlush(surface);
  cairo.surfaceDestroy(surface);
  // After an error the image may hold some of the pictures, still in cairo's premultiplied layout.
  if (drawn) {
    toStraightRgba(image);
  }
  return drawn;
}

}  // namespace fyrne::gfx
