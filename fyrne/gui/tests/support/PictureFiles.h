#pragma once

#include <zlib.h>

#include <webp/encode.h>

#include <cstdint>
#include <string>
#include <vector>

// Each including file gets its own copy of the writer (the screenshot support keeps another).
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fyrne::gui::testing {

// Picture files made by the tests: PNG written byte by byte (any declared size, 8 or 16 bits,
// grey, RGB or RGBA), BMP and JPEG through stb_image_write, lossless WebP through libwebp.

namespace detail {

inline void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

inline void appendChunk(std::string& out, const char* type, const std::string& body) {
  appendBigEndian(out, static_cast<std::uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  appendBigEndian(out, static_cast<std::uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

inline void appendStbBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace detail

// PNG colour types.
inline constexpr int kPngGrey = 0;
inline constexpr int kPngRgb = 2;
inline constexpr int kPngRgba = 6;

// A PNG declaring `width` x `height` with the colour type and bit depth, whose image data is
// `samples` (big-endian for 16 bits) filtered with filter 0 per row. Empty samples give an
// image data chunk holding one empty row only: a few bytes that declare any size.
inline std::string pngFile(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                           const std::vector<std::uint8_t>& samples) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  detail::appendBigEndian(header, width);
  detail::appendBigEndian(header, height);
  header += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0};
  detail::appendChunk(png, "IHDR", header);
  std::string raw;
  if (samples.empty()) {
    raw.push_back(0);
  } else {
    const std::size_t rowBytes = samples.size() / height;
    for (std::uint32_t row = 0; row < height; ++row) {
      raw.push_back(0);
      raw.append(reinterpret_cast<const char*>(samples.data()) + row * rowBytes, rowBytes);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 1);
  packed.resize(packedSize);
  detail::appendChunk(png, "IDAT", packed);
  detail::appendChunk(png, "IEND", {});
  return png;
}

// An 8-bit RGBA PNG of one colour.
inline std::string solidPng(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < samples.size(); i += 4) {
    samples[i] = static_cast<std::uint8_t>(rgba >> 24);
    samples[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    samples[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    samples[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  return pngFile(width, height, kPngRgba, 8, samples);
}

// BMP and JPEG of 8-bit samples with `channels` per pixel.
inline std::string bmpFile(int width, int height, int channels, const std::vector<std::uint8_t>& samples) {
  std::string out;
  stbi_write_bmp_to_func(&detail::appendStbBytes, &out, width, height, channels, samples.data());
  return out;
}
inline std::string jpegFile(int width, int height, int channels, const std::vector<std::uint8_t>& samples) {
  std::string out;
  stbi_write_jpg_to_func(&detail::appendStbBytes, &out, width, height, channels, samples.data(), 95);
  return out;
}

// A lossless WebP of RGBA pixels.
inline std::string webpFile(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return out;
}

}  // namespace fyrne::gui::testing
