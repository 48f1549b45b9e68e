/*
 * Keeps data pointing at the image's own pixels, or null when there are none, through assignment
 * and resizing. Each operation that replaces the vector must set data again, since the storage may
 * have moved.
 */
#include "fyrne/gfx/Image.h"

#include <algorithm>
#include <limits>

#include "fyrne/Assert.h"

namespace fyrne::gfx {

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    pixels = std::move(other.pixels);
    other.pixels = {};
    other.data = nullptr;
    data = pixels.empty() ? nullptr : pixels.data();
    size = other.size;
    format = other.format;
  }
  return *this;
}

Image& Image::operator=(const Image& other) {
  if (this != &other) {
    pixels = other.pixels;
    // Copying other.data instead would leave this image pointing into the other's buffer.
    data = pixels.empty() ? nullptr : pixels.data();
    size = other.size;
    format = other.format;
  }
  return *this;
}

void Image::resize(Vector2<int> newSize) {
  // Negative sides become 0, giving an empty image. The format must be set beforehand because it
  // decides the byte count, and old pixels are not kept.
  size = {std::max(newSize.x, 0), std::max(newSize.y, 0)};
  // 64-bit arithmetic: a 32-bit product would wrap to a small buffer behind a large size.
  const unsigned long long byteCount = static_cast<unsigned long long>(size.x) *
                                       static_cast<unsigned long long>(size.y) * bytesPerPixel(format);
  FYRNE_ASSERT(byteCount <= std::numeric_limits<std::uint32_t>::max(), "Image byte count exceeds 32 bits");
  pixels.assign(static_cast<std::size_t>(byteCount), 0);
  data = pixels.empty() ? nullptr : pixels.data();
}

}  // namespace fyrne::gfx
