#pragma once

#include <SDL3/SDL_video.h>

namespace fyrne::bench {

// Frames a second where the display does not say (the window's own default).
inline constexpr double kDefaultDisplayHz = 60.0;

// The refresh rate of the window's display where it says, else the default.
inline double displayHz(SDL_Window* window) {
  const SDL_DisplayMode* mode = window != nullptr ? SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window)) : nullptr;
  return mode != nullptr && mode->refresh_rate > 0 ? static_cast<double>(mode->refresh_rate) : kDefaultDisplayHz;
}

}  // namespace fyrne::bench
