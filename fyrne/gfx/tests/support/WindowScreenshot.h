#pragma once

#include <SDL3/SDL_video.h>

#include "fyrne/gfx/Image.h"

#include <optional>
#include <string_view>

namespace fyrne::gfx::testing {

// What the X server shows of `window`, as RGBA pixels; none when it cannot be read back.
std::optional<Image> readWindowImage(SDL_Window* window);

// Writes what the X server shows of `window` to "<name>.png" in the folder the build gives the
// window tests for their screenshots (build/test-artefacts). Returns false when the window cannot
// be read back or the file cannot be written.
bool saveWindowScreenshot(SDL_Window* window, std::string_view name);

// Writes an RGBA image (a read-back of a render target) to "<name>.png" in the same folder.
// Returns false for an empty image, another pixel format, or a file that cannot be written.
bool saveImageScreenshot(const Image& image, std::string_view name);

}  // namespace fyrne::gfx::testing
