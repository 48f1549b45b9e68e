#pragma once

#include <SDL3/SDL_video.h>

#include "fyrne/gfx/Image.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace fyrne::gfx::testing {

// What the X server shows of `window`, as RGBA pixels; none when it cannot be read back.
std::optional<Image> readWindowImage(SDL_Window* window);

// The pixels whose colour (red, green, blue) differs between two RGBA images of one size, alpha
// left out: a window shows none. -1 for images of different sizes.
long long differingColours(const Image& a, const Image& b);

// Reads `window` back until it shows the colours of `expected`, or `limit` has passed: a frame
// presented to the window reaches the X server some time after its submission. The last image
// read; none when the window cannot be read back.
std::optional<Image> readWindowShowing(SDL_Window* window, const Image& expected, std::chrono::milliseconds limit);

// Writes what the X server shows of `window` to "<name>.png" in the folder the build gives the
// window tests for their screenshots (build/test-artefacts). Returns false when the window cannot
// be read back or the file cannot be written.
bool saveWindowScreenshot(SDL_Window* window, std::string_view name);

// Writes an RGBA image (a read-back of a render target) to "<name>.png" in the same folder.
// Returns false for an empty image, another pixel format, or a file that cannot be written.
bool saveImageScreenshot(const Image& image, std::string_view name);

}  // namespace fyrne::gfx::testing
