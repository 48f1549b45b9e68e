#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// Pixel format codes of images and textures.
inline constexpr std::int32_t kPixelFormatNone = 0;
inline constexpr std::int32_t kPixelFormatR8 = 1;     // one 8-bit channel
inline constexpr std::int32_t kPixelFormatRGBA8 = 2;  // four 8-bit channels, RGBA

// Bytes per pixel of a format code; 0 for a code that holds no pixels.
constexpr unsigned bytesPerPixel(std::int32_t format) noexcept {
  return format == kPixelFormatR8 ? 1U : format == kPixelFormatRGBA8 ? 4U : 0U;
}

// The view of pixels that texture creation and upload read: rows top to bottom without gaps,
// a row being width x bytesPerPixel(format) bytes. The bytes belong to the caller.
struct ImageDataRef {
  const std::uint8_t* data = nullptr;
  Vector2<int> size;
  std::int32_t format = kPixelFormatNone;

  // Bytes per row; 0 without data, with a side that is not positive or another format code.
  std::uint32_t rowStride() const noexcept {
    if (data == nullptr || size.x <= 0 || size.y <= 0) {
      return 0;
    }
    return static_cast<std::uint32_t>(size.x) * bytesPerPixel(format);
  }
  // The view of rows first .. first + count - 1.
  ImageDataRef rows(std::uint32_t first, std::uint32_t count) const noexcept {
    return {data == nullptr ? nullptr : data + static_cast<std::size_t>(first) * rowStride(),
            {size.x, static_cast<int>(count)},
            format};
  }
};

// A CPU pixel buffer: decoded images and glyph atlases live in one.
struct Image {
  std::vector<std::uint8_t> pixels;
  // The first byte of pixels (null while there are none).
  std::uint8_t* data = nullptr;
  Vector2<int> size;
  std::int32_t format = kPixelFormatNone;

  Image() = default;
  Image(Image&& other) noexcept { *this = std::move(other); }
  // Takes over the source's bytes; the source keeps none and may only be destroyed or assigned.
  Image& operator=(Image&& other) noexcept;
  // Copies the pixels; the copy's data points at its own buffer.
  Image(const Image& other) { *this = other; }
  Image& operator=(const Image& other);

  // Sets the size (negative components become 0), keeps the format and zeroes every byte: the
  // previous content is not kept. The byte count must fit 32 bits (asserted); producers check
  // their own size limits first.
  void resize(Vector2<int> newSize);

  bool empty() const noexcept { return pixels.empty(); }
  ImageDataRef view() const noexcept { return {data, size, format}; }
};

}  // namespace fyrne::gfx
