/*
 * Reads a window's pixels back through Xlib, compares them with an expected image and writes
 * images as PNG files. readWindowImage is the base: readWindowShowing polls it until the colours
 * match or time runs out, and saveWindowScreenshot passes its result on to saveImageScreenshot.
 * Images travel between these functions as tightly packed RGBA8, which the comparison and the PNG
 * writer both rely on.
 */
#include "WindowScreenshot.h"

#include <SDL3/SDL_properties.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fyrne::gfx::testing {
namespace {

// One 8-bit channel of an X pixel, given the channel's mask in the image's visual.
unsigned char channel(unsigned long pixel, unsigned long mask) {
  // Without this return, a zero mask would make the shift as wide as the type and the maximum 0,
  // giving a division by zero below.
  if (mask == 0) {
    return 0;
  }
  const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
  const unsigned long maximum = mask >> std::countr_zero(mask);
  // Scales the channel's own range to 0..255, rounding down. With mask 0xF800 the shift is 11 and
  // the maximum 31, so a value of 16 becomes 131 and 31 becomes 255.
  return static_cast<unsigned char>(value * 255 / maximum);
}

// Writes the pixels (rows without padding) as "<name>.png" into the artefact folder.
bool writeArtefact(std::string_view name, int width, int height, int channels, const unsigned char* pixels) {
  const std::filesystem::path folder(FYRNE_TEST_ARTEFACTS);
  std::error_code error;
  // The error_code overload reports failure without throwing; if the folder is unavailable, the
  // write below fails and false is returned.
  std::filesystem::create_directories(folder, error);
  const std::string file = (folder / (std::string(name) + ".png")).string();
  return stbi_write_png(file.c_str(), width, height, channels, pixels, width * channels) != 0;
}

}  // namespace

std::optional<Image> readWindowImage(SDL_Window* window) {
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window);
  auto* display =
      static_cast<::Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  const auto xWindow = static_cast<::Window>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  // Both properties fall back to null or 0 when the window has no X11 handles, as under another
  // video driver.
  if (display == nullptr || xWindow == 0) {
    return std::nullopt;
  }
  // Waits until the server has processed the requests sent on this connection; False keeps queued
  // events for their usual reader.
  XSync(display, False);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xWindow, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0) {
    return std::nullopt;
  }
  // ZPixmap delivers whole pixel values, which the channel masks below can be applied to.
  XImage* image = XGetImage(display, xWindow, 0, 0, static_cast<unsigned int>(attributes.width),
                            static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  Image rgba;
  rgba.format = kPixelFormatRGBA8;
  rgba.resize({attributes.width, attributes.height});
  std::size_t at = 0;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      rgba.pixels[at++] = channel(pixel, image->red_mask);
      rgba.pixels[at++] = channel(pixel, image->green_mask);
      rgba.pixels[at++] = channel(pixel, image->blue_mask);
      // Alpha is fixed at opaque, since the window's pixel supplies only the three colours.
      rgba.pixels[at++] = 255;
    }
  }
  // The caller owns what XGetImage returns, so it is freed here, after the last XGetPixel.
  XDestroyImage(image);
  return rgba;
}

long long differingColours(const Image& a, const Image& b) {
  if (a.size != b.size || a.pixels.size() != b.pixels.size()) {
    return -1;
  }
  long long count = 0;
  for (std::size_t i = 0; i + 4 <= a.pixels.size(); i += 4) {
    const auto at = static_cast<std::ptrdiff_t>(i);
    // Three of the four bytes are compared, so (10, 20, 30, 255) and (10, 20, 30, 0) count as
    // equal.
    count += std::equal(a.pixels.begin() + at, a.pixels.begin() + at + 3, b.pixels.begin() + at) ? 0 : 1;
  }
  return count;
}

std::optional<Image> readWindowShowing(SDL_Window* window, const Image& expected, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::optional<Image> shown = readWindowImage(window);
  // A size mismatch yields -1, which also counts as not matching, so a window still being resized
  // is read again. The first read precedes the loop, so even a zero limit returns an image if one
  // can be read. A failed read ends the loop at once.
  while (shown && differingColours(*shown, expected) != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    shown = readWindowImage(window);
  }
  return shown;
}

bool saveWindowScreenshot(SDL_Window* window, std::string_view name) {
  const std::optional<Image> image = readWindowImage(window);
  return image.has_value() && saveImageScreenshot(*image, name);
}

bool saveImageScreenshot(const Image& image, std::string_view name) {
  if (image.empty() || image.format != kPixelFormatRGBA8) {
    return false;
  }
  return writeArtefact(name, image.size.x, image.size.y, 4, image.pixels.data());
}

}  // namespace fyrne::gfx::testing
